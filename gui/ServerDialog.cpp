/*
 * A dialog built in code for the history server's address. The address is trimmed and checked with
 * ServerAddress::parse; OK stays blocked while parsing fails, and an empty address means no
 * server. The check button sends the parsed address to the SyncWorker. Its checked signal fills
 * the result label only while the answer's address still matches the entry.
 */
#include "gui/ServerDialog.h"

#include "gui/PlainText.h"
#include "history/ServerAddress.h"
#include "history/SyncWorker.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using zor::Phrase;
using zor::say;

namespace {

constexpr Phrase kTitle{"Server der Anlage", "Plant server"};
constexpr Phrase kAbout{
    "Der Verlauf geht auf den PostgreSQL-Server der Anlage, sobald er erreichbar ist, und die "
    "Einträge derselben Geräte von anderen Rechnern kommen zurück. Seine Adresse ist eine "
    "libpq-Adresse wie postgresql://anna@anlage-db/zor?sslmode=verify-full. Das Passwort gehört "
    "in ~/.pgpass (oder die Datei in PGPASSFILE), nie hierher. Leer: kein Server, der Verlauf "
    "bleibt auf diesem Rechner.",
    "The history goes to the plant's PostgreSQL server whenever it can be reached, and the "
    "records of the same instruments made on other computers come back. Its address is a libpq "
    "URI such as postgresql://anna@plant-db/zor?sslmode=verify-full. The password goes into "
    "~/.pgpass (or the file PGPASSFILE names), never here. Empty: no server, the history stays "
    "on this computer."};
constexpr Phrase kAddress{"&Adresse:", "&Address:"};
constexpr Phrase kCheck{"Verbindung &prüfen", "&Check connection"};
constexpr Phrase kChecking{"Der Server wird gefragt …", "asking the server …"};
constexpr Phrase kAnswered{"Der Server antwortet: der Verlauf der Anlage ist eingerichtet.",
                           "the server answers: the plant's history is set up."};
constexpr Phrase kNoServer{"Kein Server: der Verlauf bleibt auf diesem Rechner.",
                           "no server: the history stays on this computer."};

} // namespace

ServerDialog::ServerDialog(zor::history::SyncWorker *sync, QWidget *parent)
    : QDialog(parent), m_sync(sync)
{
    setObjectName(QStringLiteral("ServerForm"));
    m_about = new QLabel(this);
    m_about->setObjectName(QStringLiteral("ServerAbout"));
    m_about->setWordWrap(true);
    m_uri = new QLineEdit(this);
    m_uri->setObjectName(QStringLiteral("ServerAddress"));
    // The entry is about 56 average characters wide.
    m_uri->setMinimumWidth(m_uri->fontMetrics().averageCharWidth() * 56);
    m_label = new QLabel(this);
    m_label->setBuddy(m_uri);
    m_check = new QPushButton(this);
    m_check->setObjectName(QStringLiteral("CheckButton"));
    // Without a worker the connection can never be checked.
    m_check->setEnabled(m_sync != nullptr);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("CheckResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *form = new QFormLayout;
    form->addRow(m_label, m_uri);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(m_check, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_check, &QPushButton::clicked, this, &ServerDialog::check);
    // Editing the address clears a result that belonged to the old text.
    connect(m_uri, &QLineEdit::textEdited, m_result, &QLabel::clear);
    if (m_sync)
        connect(m_sync, &zor::history::SyncWorker::checked, this,
                [this](const QString &uri, const QString &problem) {
                    if (uri != this->uri()) return; // an answer for an address since changed
                    m_check->setEnabled(true);
                    // An empty problem means the server answered.
                    setPlainText(m_result, problem.isEmpty() ? say(kAnswered) : problem);
                });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_about);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    applyLanguage();
}

void ServerDialog::applyLanguage()
{
    setWindowTitle(say(kTitle));
    m_about->setText(say(kAbout));
    m_label->setText(say(kAddress));
    m_check->setText(say(kCheck));
}

void ServerDialog::setUri(const QString &uri)
{
    m_uri->setText(uri);
    m_result->clear();
}

QString ServerDialog::uri() const
{
    // Trimmed, so an address of blanks counts as empty.
    return m_uri->text().trimmed();
}

QString ServerDialog::problem() const
{
    // An empty address is valid: no server.
    if (uri().isEmpty()) return {};
    try {
        // Parsed only to see whether it throws; the result is dropped.
        zor::history::ServerAddress::parse(uri());
        return {};
    } catch (const zor::Error &e) {
        // The message comes in the program's language.
        return e.message(zor::Language);
    }
}

void ServerDialog::check()
{
    const QString why = problem();
    // Nothing is sent for a bad or empty address, or without a worker; an empty address shows
    // kNoServer.
    if (!why.isEmpty() || uri().isEmpty() || !m_sync) {
        setPlainText(m_result, uri().isEmpty() ? say(kNoServer) : why);
        return;
    }
    // The button stays disabled until an answer for this same address arrives.
    m_check->setEnabled(false);
    setPlainText(m_result, say(kChecking));
    // Parsed again; problem() has just shown that it parses.
    m_sync->check(zor::history::ServerAddress::parse(uri()));
}

void ServerDialog::accept()
{
    const QString why = problem();
    if (!why.isEmpty()) {
        // The dialog stays open with the reason shown and focus back in the address field.
        setPlainText(m_result, why);
        m_uri->setFocus();
        return;
    }
    QDialog::accept();
}
