#include "pagedialogs.h"

#include "pagetexts.h"

#include <QAuthenticator>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// Design units: wide enough that a short sentence stays on one line, narrow enough
// that a long one wraps into a readable column.
constexpr int narrowest = 320;
constexpr int widest = 440;

// The engine asks about leaving a page through javaScriptConfirm with this text of its
// own (Qt 6 has no separate call for it); translated as the engine translates it.
QString engineLeaveText()
{
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A page's words are shown as they are, never as markup or links.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QDialog *newDialog(QWidget *window, const QString &title)
{
    auto *dialog = new QDialog(window);
    dialog->setWindowTitle(title);
    // Only the page's own window waits for the answer; other windows stay usable.
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QDialogButtonBox *addButtons(QDialog *dialog, const QString &acceptText, const QString &rejectText)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *accept = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("accept"));
    accept->setAccessibleName(acceptText);
    accept->setDefault(true);
    if (!rejectText.isEmpty()) {
        QPushButton *reject = buttons->addButton(rejectText, QDialogButtonBox::RejectRole);
        reject->setObjectName(QStringLiteral("reject"));
        reject->setAccessibleName(rejectText);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

PageDialogs::PageDialogs(QWebEnginePage *page)
    : QObject(page),
      m_page(page)
{
    // A page that navigates is a new page: its dialogs count from zero again.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_shown = 0;
        m_blocked = false;
    });
}

QWidget *PageDialogs::window() const
{
    QWebEngineView *view = QWebEngineView::forPage(m_page);
    return view ? view->window() : nullptr;
}

void PageDialogs::alert(const QUrl &origin, const QString &message)
{
    ask(Kind::Alert, origin, message, QString(), nullptr);
}

bool PageDialogs::confirm(const QUrl &origin, const QString &message)
{
    return ask(message == engineLeaveText() ? Kind::Leave : Kind::Confirm, origin, message, QString(),
               nullptr);
}

bool PageDialogs::prompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                         QString *result)
{
    return ask(Kind::Prompt, origin, message, defaultValue, result);
}

bool PageDialogs::ask(Kind kind, const QUrl &origin, const QString &message, const QString &defaultValue,
                      QString *result)
{
    QWidget *parent = window();
    // A page the user silenced may still be left: as browsers do, it loses its say.
    if (m_blocked || m_open || !parent)
        return kind == Kind::Leave && m_blocked;

    const bool leave = kind == Kind::Leave;
    QPointer<QDialog> dialog =
        newDialog(parent, leave ? PageTexts::Dialog::leaveTitle() : PageTexts::Dialog::title(origin.host()));
    dialog->setObjectName(QStringLiteral("pageDialog"));
    auto *layout = new QVBoxLayout(dialog);
    QLabel *text = plainLabel(leave ? PageTexts::Dialog::leaveText() : message, dialog);
    text->setObjectName(QStringLiteral("message"));
    text->setMinimumWidth(narrowest);
    text->setMaximumWidth(widest);
    layout->addWidget(text);

    QLineEdit *input = nullptr;
    if (kind == Kind::Prompt) {
        input = new QLineEdit(defaultValue, dialog);
        input->setObjectName(QStringLiteral("input"));
        // The page's question is what the field answers.
        input->setAccessibleName(message);
        input->selectAll();
        layout->addWidget(input);
    }
    QCheckBox *stop = nullptr;
    if (!leave && m_shown > 0) {
        stop = new QCheckBox(PageTexts::Dialog::stopDialogs(), dialog);
        stop->setObjectName(QStringLiteral("stopDialogs"));
        stop->setAccessibleName(PageTexts::Dialog::stopDialogs());
        layout->addWidget(stop);
    }
    const QString acceptText = leave ? PageTexts::Dialog::leave() : PageTexts::Dialog::ok();
    const QString rejectText = kind == Kind::Alert ? QString() : PageTexts::Dialog::cancel();
    layout->addWidget(addButtons(dialog, acceptText, rejectText));
    if (input)
        input->setFocus();
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!leave)
        ++m_shown;
    m_open = true;
    QPointer<PageDialogs> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The nested loop ran everything else meanwhile: the page or the window may be gone.
    if (self)
        m_open = false;
    if (!self || !dialog) {
        delete dialog;
        return false;
    }
    if (stop && stop->isChecked())
        m_blocked = true;
    if (accepted && input && result)
        *result = input->text();
    delete dialog;
    return accepted;
}

void PageDialogs::signIn(const QUrl &url, QAuthenticator *authenticator)
{
    askSignIn(PageTexts::SignIn::siteText(url.host(), authenticator->realm()), authenticator);
}

void PageDialogs::proxySignIn(QAuthenticator *authenticator, const QString &proxyHost)
{
    askSignIn(PageTexts::SignIn::proxyText(proxyHost), authenticator);
}

bool PageDialogs::askSignIn(const QString &text, QAuthenticator *authenticator)
{
    QWidget *parent = window();
    if (!parent) {
        *authenticator = QAuthenticator();
        return false;
    }
    QPointer<QDialog> dialog = newDialog(parent, PageTexts::SignIn::title());
    dialog->setObjectName(QStringLiteral("signInDialog"));
    auto *layout = new QVBoxLayout(dialog);
    QLabel *label = plainLabel(text, dialog);
    label->setObjectName(QStringLiteral("message"));
    label->setMinimumWidth(narrowest);
    label->setMaximumWidth(widest);
    layout->addWidget(label);

    auto *form = new QFormLayout;
    auto *user = new QLineEdit(authenticator->user(), dialog);
    user->setObjectName(QStringLiteral("userName"));
    user->setAccessibleName(PageTexts::SignIn::userName());
    auto *password = new QLineEdit(dialog);
    password->setObjectName(QStringLiteral("password"));
    password->setAccessibleName(PageTexts::SignIn::password());
    password->setEchoMode(QLineEdit::Password);
    form->addRow(PageTexts::SignIn::userName(), user);
    form->addRow(PageTexts::SignIn::password(), password);
    layout->addLayout(form);
    layout->addWidget(addButtons(dialog, PageTexts::SignIn::signIn(), PageTexts::SignIn::cancel()));
    user->setFocus();
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QPointer<PageDialogs> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted && self && dialog;
    if (accepted) {
        authenticator->setUser(user->text());
        authenticator->setPassword(password->text());
    } else {
        // A null authenticator tells the engine to give up and show the server's page.
        *authenticator = QAuthenticator();
    }
    delete dialog;
    return accepted;
}
