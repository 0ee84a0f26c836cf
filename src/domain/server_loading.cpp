#include "domain/server_loading.h"

#include "client/api_client.h"
#include "client/operation_runner.h"
#include "records/records.h"

QCoro::Task<ServerContents> fetchServerContents(ApiClient &client, qint64 serverId)
{
    ServerContents contents;
    contents.detail = co_await client.serverDetail(serverId);
    contents.members = co_await client.serverMembers(serverId);
    co_return contents;
}

QCoro::Task<SignedInList> fetchSignedInList(ApiClient &client, ListRead read)
{
    SignedInList loaded;
    const QCborMap me = co_await client.me();
    loaded.me = records::text(me.value(QStringLiteral("user")), u"username");
    QCoro::Task<QCborArray> reading = (client.*read)();
    loaded.list = co_await reading;
    co_return loaded;
}

void createServer(OperationRunner &actions, const QString &name,
                  std::function<void(qint64 serverId, const QString &name)> created)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    actions.act([trimmed](ApiClient &client) { return client.createServer(trimmed); },
                [created = std::move(created), trimmed](qint64 serverId) { created(serverId, trimmed); },
                OperationRunner::refusalsToNotices);
}
