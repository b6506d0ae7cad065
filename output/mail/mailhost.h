#pragma once
// The mail host: where the program hands the drafts of its e-mails, which the
// user reviews and sends himself. One host serves the whole run: it is made
// on the first mail and kept; when making it fails, the next mail tries again.
// The desktop's mail client is the host unless another factory is set (tests
// set a recording one).

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vlt::mail {

// A failure of the host or of a draft; description() is fit to show to the user.
class MailError : public std::runtime_error
{
public:
    explicit MailError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

// A new message of the host, shown to the user by Display and then no longer
// the program's.
class MailItem
{
public:
    virtual ~MailItem() = default;

    // The recipients as one text, addresses separated by ";", "," or line breaks.
    QString To;
    QString Subject;
    QString HTMLBody;
    // The name the saved draft's file gets (without extension); "" for the
    // host's own.
    QString DraftName;

    // Shows the draft in the mail client and returns without waiting for the
    // user. Throws MailError when it can't be shown.
    virtual void Display() = 0;
};

class MailHost
{
public:
    virtual ~MailHost() = default;
    virtual std::unique_ptr<MailItem> CreateItem() = 0;
};

// Makes the host; throws MailError when there is none to be had.
using MailHostFactory = std::function<std::shared_ptr<MailHost>()>;

// The host of the run, made by the factory on the first call and kept. Throws
// the factory's MailError, and keeps nothing then.
MailHost &CurrentMailHost();

// Sets the factory (an empty one: the desktop's) and forgets the host made
// so far; returns the factory set before.
MailHostFactory SetMailHostFactory(MailHostFactory factory);

} // namespace vlt::mail
