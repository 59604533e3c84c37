// The bash completion of zorcfg, from the table of commands: its commands, each command's
// options, and what each option's value and the operand can be.
#include "cli/CommandTable.h"
#include "docs/Manuals.h"

#include <map>

namespace zor::docs {

namespace {

using cli::OptionEntry;
using cli::ValueKind;

// What completes a value of this kind, as a line of bash.
QString completer(ValueKind kind)
{
    // The kinds at the end get ':', bash's no-op builtin, so nothing is offered for free values
    // such as numbers or text.
    switch (kind) {
    case ValueKind::Language:
        return QStringLiteral("_zorcfg_words de en");
    case ValueKind::ComPort:
        return QStringLiteral("_zorcfg_words COM1 COM2 COM3 COM4");
    case ValueKind::Device:
        return QStringLiteral("_zorcfg_devices");
    case ValueKind::SettingsFile:
        return QStringLiteral("_zorcfg_files dig");
    case ValueKind::Picture:
        return QStringLiteral("_zorcfg_files svg png");
    case ValueKind::Pdf:
        return QStringLiteral("_zorcfg_files pdf");
    case ValueKind::Csv:
        return QStringLiteral("_zorcfg_files csv");
    // Offers COMn= and tells bash not to add a space, so the device can follow the '='; compopt's
    // errors go to /dev/null.
    case ValueKind::Assignment:
        return QStringLiteral("_zorcfg_words COM1= COM2= COM3= COM4=; compopt -o nospace "
                              "2>/dev/null");
    case ValueKind::Record:
        return QStringLiteral("_zorcfg_records");
    case ValueKind::Number:
    case ValueKind::Count:
    case ValueKind::OptionalCount:
    case ValueKind::RecordRange:
    case ValueKind::Text:
    case ValueKind::None:
        break;
    }
    return QStringLiteral(":");
}

// The long name comes first, then the short one if the entry has one; joined with '|' they form
// one bash case pattern.
QStringList names(const OptionEntry &o)
{
    QStringList all{QLatin1String(o.name)};
    if (o.shortName) all << QLatin1String(o.shortName);
    return all;
}

// The options that take a value, by the names that stand for them.
QString valueOptionPattern()
{
    // The script uses this pattern while searching for the command, to skip the word that holds an
    // option's value. removeDuplicates keeps each name once.
    QStringList all;
    for (const OptionEntry &o : cli::optionTable())
        if (o.value != ValueKind::None) all << names(o);
    all.removeDuplicates();
    return all.join(u'|');
}

// case "$prev": each value option's completer, by command where the commands differ.
QString valueCases()
{
    // std::map keeps patterns and commands sorted, so the same table always yields the same script
    // text. An option that several commands share is recorded once per command.
    std::map<QString, std::map<QString, ValueKind>> byName; // name → command → kind
    for (const cli::CommandEntry &c : cli::commandTable())
        for (const cli::OptionGroup &g : cli::allOptionGroups(c))
            for (cli::OptionKey key : g.alternatives) {
                const OptionEntry &o = cli::optionEntry(key);
                if (o.value == ValueKind::None) continue;
                byName[names(o).join(u'|')][QLatin1String(c.name)] = o.value;
            }
    QString out;
    for (const auto &[pattern, commands] : byName) {
        std::map<ValueKind, QStringList> kinds;
        for (const auto &[command, kind] : commands)
            kinds[kind] << command;
        out += QStringLiteral("    %1)\n").arg(pattern);
        // When every command gives the option the same kind, one completer line is enough.
        // Otherwise a nested case on $cmd chooses, and an unmatched command falls back to plain
        // file completion.
        if (kinds.size() == 1) {
            out += QStringLiteral("        %1\n").arg(completer(kinds.begin()->first));
        } else {
            out += QStringLiteral("        case $cmd in\n");
            for (const auto &[kind, commandNames] : kinds)
                out += QStringLiteral("        %1) %2 ;;\n")
                           .arg(commandNames.join(u'|'), completer(kind));
            out += QStringLiteral("        *) _zorcfg_files ;;\n        esac\n");
        }
        // return ends _zorcfg once a value has been completed, so the option and operand
        // completion further down is skipped.
        out += QStringLiteral("        return ;;\n");
    }
    return out;
}

// Each command offers its own options plus --help. Before any command is typed, the * branch
// offers only the general options.
QString optionCases()
{
    QString out;
    for (const cli::CommandEntry &c : cli::commandTable()) {
        QStringList all;
        for (const cli::OptionGroup &g : cli::allOptionGroups(c))
            for (cli::OptionKey key : g.alternatives)
                all << QLatin1String(cli::optionEntry(key).name);
        all << QStringLiteral("--help");
        out += QStringLiteral("        %1) _zorcfg_words %2 ;;\n")
                   .arg(QLatin1String(c.name), all.join(u' '));
    }
    QStringList global;
    for (cli::OptionKey key : cli::generalOptions())
        global << QLatin1String(cli::optionEntry(key).name);
    out += QStringLiteral("        *) _zorcfg_words %1 ;;\n").arg(global.join(u' '));
    return out;
}

QString operandCases()
{
    // Commands are grouped by operand kind, so each kind gets one case branch listing all its
    // commands.
    std::map<ValueKind, QStringList> byKind;
    for (const cli::CommandEntry &c : cli::commandTable())
        byKind[c.operand] << QLatin1String(c.name);
    QString out;
    for (const auto &[kind, commands] : byKind)
        out += QStringLiteral("    %1) %2 ;;\n").arg(commands.join(u'|'), completer(kind));
    return out;
}

QString commandNames()
{
    QStringList all;
    for (const cli::CommandEntry &c : cli::commandTable())
        all << QLatin1String(c.name);
    return all.join(u' ');
}

// The @…@ placeholders are filled in by bashCompletion. The script completes only the first
// operand, since operands > 0 returns, and treats -- as the end of the options.
const char *const kScript =
    R"(# bash completion for zorcfg, made from its table of commands when it was built.

_zorcfg_words()
{
    COMPREPLY=($(compgen -W "$*" -- "$cur"))
}

# Folders, and files ending in one of the suffixes given (any file without one).
_zorcfg_files()
{
    local f suffix
    COMPREPLY=()
    compopt -o filenames 2>/dev/null
    while IFS= read -r f; do
        if [[ -d $f || $# -eq 0 ]]; then
            COMPREPLY+=("$f")
            continue
        fi
        for suffix; do
            [[ ${f,,} == *."$suffix" ]] && COMPREPLY+=("$f")
        done
    done < <(compgen -f -- "$cur")
}

_zorcfg_devices()
{
    local d
    COMPREPLY=()
    for d in /dev/tty* /dev/serial/by-id/* /dev/pts/[0-9]*; do
        [[ -e $d && $d == "$cur"* ]] && COMPREPLY+=("$d")
    done
}

# The IDs of the history's newest records, and last.
_zorcfg_records()
{
    local id rest ids=(last)
    while read -r id rest; do
        [[ $id =~ ^[0-9]+$ ]] && ids+=("$id")
    done < <("${COMP_WORDS[0]}" history -n 50 --lang en 2>/dev/null)
    _zorcfg_words "${ids[@]}"
}

_zorcfg()
{
    local cword=$COMP_CWORD
    local cur=${COMP_WORDS[cword]} prev=${COMP_WORDS[cword - 1]}
    # bash splits --port=COM1 at the '=': complete the value after it.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[cword - 2]}
    fi
    # --assign COMn=DEVICE: the device after the '='.
    if [[ ${COMP_WORDS[cword - 1]} == = && $prev =~ ^COM[1-4]$ &&
          ${COMP_WORDS[cword - 3]} == --assign ]]; then
        _zorcfg_devices
        return
    fi

    # The command is the first word that is no option and no option's value.
    local i w cmd= operands=0 ended=
    for ((i = 1; i < cword; i++)); do
        w=${COMP_WORDS[i]}
        if [[ -n $ended || $w != -?* ]]; then
            [[ -z $cmd ]] && cmd=$w || ((operands++))
            continue
        fi
        case $w in
        --) ended=1 ;;
        @VALUE_OPTIONS@)
            [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
            ((i++)) ;;
        esac
    done

    case $prev in
@VALUE_CASES@    esac

    if [[ $cur == -* && -z $ended ]]; then
        case $cmd in
@OPTION_CASES@        esac
        return
    fi
    if [[ -z $cmd ]]; then
        _zorcfg_words @COMMANDS@
        return
    fi
    COMPREPLY=()
    ((operands > 0)) && return
    case $cmd in
@OPERAND_CASES@    esac
}

complete -F _zorcfg zorcfg
)";

} // namespace

QString bashCompletion()
{
    // Each placeholder is replaced by the text built from the command table, and the whole script
    // is returned as one string.
    return QString::fromUtf8(kScript)
        .replace(QStringLiteral("@VALUE_OPTIONS@"), valueOptionPattern())
        .replace(QStringLiteral("@VALUE_CASES@"), valueCases())
        .replace(QStringLiteral("@OPTION_CASES@"), optionCases())
        .replace(QStringLiteral("@COMMANDS@"), commandNames())
        .replace(QStringLiteral("@OPERAND_CASES@"), operandCases());
}

} // namespace zor::docs
