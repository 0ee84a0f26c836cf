/*
 * Brings up a local service with named users and checks table rows of raw calls against it.
 * start() fills the token map that rowCallMismatch() later reads, so it has to come first. Rows
 * must be built on the columns declared here, since the check fetches them by name and type.
 */
#include "service_users.h"

#include <QTest>

#include "raw_request.h"
#include "service_calls.h"

bool ServiceUsers::start(const QStringList &names)
{
    if (!m_service.start())
        return false;
    // Has to come after the service has started and before the first registration, which goes
    // through the client library.
    useLocalService(m_service);
    for (const QString &name : names) {
        const QByteArray token = registerUser(name);
        if (token.isEmpty())
            return false; // registerUser has said why
        m_tokens.insert(name, token);
    }
    return true;
}

void ServiceUsers::addCallColumns()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
}

QString ServiceUsers::rowCallMismatch() const
{
    QFETCH(QString, caller);
    QFETCH(QByteArray, method);
    QFETCH(QString, route);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // The call is really made twice, so a row that changes something on the service must earn the
    // same status the second time. The first mismatch ends the check.
    for (const AddressForm form : {AddressForm::Path, AddressForm::Script}) {
        const QString address = serviceAddress(form, route);
        const RawReply reply = raw(method, address, body, token(caller));
        if (reply.status != status)
            return QStringLiteral("%1 %2: status %3, not %4: %5")
                .arg(QString::fromLatin1(method), address).arg(reply.status).arg(status)
                .arg(QString::fromUtf8(reply.body));
        if (status >= 400 && reply.errorMessage().isEmpty())
            return QStringLiteral("%1 %2: refused without an error text: %3")
                .arg(QString::fromLatin1(method), address, QString::fromUtf8(reply.body));
    }
    return {};
}
