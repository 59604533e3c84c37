#!/usr/bin/python3
"""What a screen reader hears of the program's windows, through AT-SPI.

check_names.py DRIVER: starts DRIVER (tests/a11y/a11y_driver.cpp) in German and in English,
opens the main window, the history, the characteristic and the port assignment window, and
checks in each window that every control has a name of its own and no window is a mere filler;
then switches the language through the menu item, as a screen reader's user would, and checks
again in the other language; last the designed dialogs in that language. Needs a display, a
D-Bus session and pyatspi (run-a11y-test.sh provides them).
"""
import subprocess
import sys
import time

import pyatspi

# Roles of what a user operates or reads as a value; each needs a name of its own in its window.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_IMAGE,
}
# Content inside a control: named by what it holds, not necessarily uniquely.
CONTENT_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_COLUMN_HEADER,
                 pyatspi.ROLE_ROW_HEADER}

# The designed dialogs, whatever the language.
DIALOGS = {
    "ZOR digital display 48x24": {},  # the task dialog
    "ZOR digitales Messgerät 48x24 - Hilfe": {"Hilfe": None},
    "ZOR digital display  -help-": {"help": None},
    "ZOR info": {},
    "ZOR digitales Messgerät 48x24": {"Auswahl der seriellen Schnittstelle": None},
}
TASK_MESSAGES = {0: "Meldungen", 1: "messages"}

# Window titles, and names (with their description, where one is expected) each window must have.
EXPECTED = {
    0: {
        "ZOR digitales Messgerät 48x24   Programmierung  V6.0": {
            "Eingangssignal (1)": "hier einen analogen Eingangswert (1) eingeben!",
            "Anzeige (2)": "digitale Anzeige bei analogem Eingangswert (2)",
            "Eingangsbereich: Geräte-Typ": None,
            "Dezimalpunkt: 8,888": "Position des Dezimalpunktes festsetzen",
            "Grenzwert-Kontakt/LED: ON": None,
            "Test: Eingangssignal": None,
            "Test: Kontakt OFF": None,
            "Meldungen": "Anzeige von Statusmeldungen",
        },
        "Verlauf": {"Aufgaben": None, "vorgefunden und hinterlassen": None, "Wörter": None},
        "Kennlinie": {"Kennlinie": "Kennlinie: Eingang 0 bis 20 mA. Anzeige 0,00 bei 4 mA"},
        "Schnittstellen zuordnen": {"COM1 testen": None, "COM4 testen": None,
                                    "Gerät für COM2": None, "Gefundene Schnittstellen": None,
                                    "Testergebnisse": None},
    },
    1: {
        "ZOR digital display 48x24    configuration  V6.0": {
            "input signal (1)": "choose value of analog input (1)!",
            "display (2)": "displayed value at analog input (2)!",
            "input range: type": None,
            "decimal point: 8,888": "set position of decimal point",
            "limit contact/LED: ON": None,
            "test: input signal": None,
            "test: contact OFF": None,
            "messages": "general information",
        },
        "history": {"tasks": None, "as found and as left": None, "words": None},
        "characteristic": {
            "characteristic": "characteristic: input 0 to 20 mA. display 0,00 at 4 mA"},
        "Assign ports": {"test COM1": None, "test COM4": None, "device for COM2": None,
                         "Ports found": None, "test results": None},
    },
}
# Labels tied to their fields: label text -> the field's name, per language.
LABELS = {
    0: {"(1)": "Eingangssignal (1)", "ON:": "Grenzwert-Kontakt/LED: ON",
        "Geräte-Typ:": "Eingangsbereich: Geräte-Typ", "COM3": "Gerät für COM3"},
    1: {"(1)": "input signal (1)", "OFF:": "limit contact/LED: OFF", "COM3": "device for COM3"},
}
LANGUAGE_ITEM = {0: "Sprache/language: D", 1: "language/Sprache: E"}
DIFFERS = "≠ "


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def descendants(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "zor48x24":
            return app
    return None


def windows(app):
    return {w.name: w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
            if w is not None and showing(w)}


def problems_in(window, language):
    """What a screen reader's user would miss in one window."""
    found = []
    if window.getRole() in (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL):
        found.append(f"the window is a {window.getRoleName()}")
    names = {}
    for acc in descendants(window):
        if not showing(acc):
            continue
        role = acc.getRole()
        focusable = states(acc).contains(pyatspi.STATE_FOCUSABLE)
        if role in CONTENT_ROLES or not (role in CONTROL_ROLES or focusable):
            continue
        name = acc.name.strip()
        if not name:
            found.append(f"a {acc.getRoleName()} without a name")
        elif name != acc.name:
            found.append(f"{acc.name!r}: blanks around the name")
        else:
            names.setdefault(name, []).append(acc)
    for name, accs in names.items():
        if len(accs) > 1:
            found.append(f"{len(accs)} controls named {name!r}")
    expected = dict(EXPECTED[language].get(window.name) or DIALOGS.get(window.name, {}))
    if window.name == "ZOR digital display 48x24":
        expected[TASK_MESSAGES[language]] = None
    for name, description in expected.items():
        if name not in names:
            found.append(f"no control named {name!r}")
        elif description and not names[name][0].description.startswith(description):
            found.append(f"{name!r} described as {names[name][0].description!r}")
    for acc in descendants(window):
        if acc.getRole() == pyatspi.ROLE_LABEL and acc.name in LABELS[language]:
            targets = [t.name for r in acc.getRelationSet()
                       if r.getRelationType() == pyatspi.RELATION_LABEL_FOR
                       for t in (r.getTarget(i) for i in range(r.getNTargets()))]
            if LABELS[language][acc.name] not in targets:
                found.append(f"label {acc.name!r} names {targets}")
    return found


def check(app, language, expected_windows):
    shown = windows(app)
    problems = [f"window {t!r} not shown (shown: {sorted(shown)})"
                for t in expected_windows if t not in shown]
    for title, window in shown.items():
        problems += [f"{title}: {p}" for p in problems_in(window, language)]
    history = shown.get("Verlauf" if language == 0 else "history")
    if history is not None and not any(acc.getRole() == pyatspi.ROLE_TABLE_CELL
                                       and acc.name.startswith(DIFFERS)
                                       for acc in descendants(history)):
        problems.append("history: no difference marked with a sign")
    return problems


def settled(attempt, seconds=20):
    """Polls attempt() until it returns an empty list of problems; the last list otherwise."""
    deadline = time.monotonic() + seconds
    while True:
        problems = attempt()
        if not problems or time.monotonic() > deadline:
            return problems
        time.sleep(0.2)


def run(driver, language):
    proc = subprocess.Popen([driver, str(language)], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    failures = []

    def command(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        reply = proc.stdout.readline().strip()
        if reply != "ok":
            raise RuntimeError(f"driver: {line} -> {reply!r}")

    try:
        if proc.stdout.readline().strip() != "ready":
            return ["the driver did not start"]
        command("open")
        app = None
        deadline = time.monotonic() + 20
        while app is None and time.monotonic() < deadline:
            app = find_app()
            if app is None:
                time.sleep(0.2)
        if app is None:
            return ["the program is not on the accessibility bus"]
        titles = list(EXPECTED[language])
        failures += [f"[{language}] {p}" for p in
                     settled(lambda: check(app, language, titles))]

        # The language item, as a screen reader's user triggers it.
        other = 1 - language
        item = next((acc for acc in descendants(app) if acc.getRole() == pyatspi.ROLE_MENU_ITEM
                     and acc.name == LANGUAGE_ITEM[language]), None)
        if item is None:
            return failures + [f"[{language}] no menu item {LANGUAGE_ITEM[language]!r}"]
        item.queryAction().doAction(0)
        command("reopen")
        titles = list(EXPECTED[other])
        failures += [f"[{language}->{other}] {p}" for p in
                     settled(lambda: check(app, other, titles))]
        command("dialogs")
        titles = list(DIALOGS)
        failures += [f"[{other}, dialogs] {p}" for p in settled(lambda: check(app, other, titles))]
        proc.stdin.write("quit\n")
        proc.stdin.flush()
        proc.wait(timeout=20)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return failures


def main():
    driver = sys.argv[1]
    pyatspi.Registry.getDesktop(0)  # starts the accessibility bus before the program looks for it
    failures = run(driver, 0) + run(driver, 1)
    for f in failures:
        print(f)
    print(f"{len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
