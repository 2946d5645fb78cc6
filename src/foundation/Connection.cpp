#include "Connection.h"

#include "FileStamp.h"
#include "History.h"
#include "JetSql.h"
#include "KestrelError.h"
#include "PgBackend.h"
#include "PgDialect.h"
#include "PublicFunction.h"
#include "Schema.h"

#include <QAtomicInt>
#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <libpq-fe.h>
#include <numeric>
#include <sqlite3.h>

namespace {

QAtomicInt connectionCounter;

// Large results are read from the file through a memory map rather than copied page by page into
// the engine's cache; the cache keeps the pages being changed and the small tables.
const char* const connectionSettings[] = {
    "PRAGMA foreign_keys = OFF",
    "PRAGMA mmap_size = 1073741824",
    "PRAGMA cache_size = -16384",
};

// The session settings the program's statements rely on, whatever the server, the database or
// the login has as defaults: texts between single quotes with backslashes taken as they stand,
// UTF-8 both ways, ISO dates, and the tables found where the program made them. The connection
// already asks for them at its start (PgBackend::SessionOptions); set again here, a server or a
// connection pool that drops start-up options is still pinned, and one that refuses them is not
// used. And the server compiles no statement of this session to machine code: the program's
// statements run once each, and compiling a large one (every document with its received amounts)
// takes longer than running it.
const char* const serverSessionSettings[] = {
    "SET standard_conforming_strings = on",
    "SET client_encoding = 'UTF8'",
    "SET DateStyle = 'ISO, YMD'",
    "SET search_path = \"$user\", public",
    "SET jit = off",
};

} // namespace

DbConnection::DbConnection()
    : name(QStringLiteral("kestrel-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

DbConnection::~DbConnection() {
    Close();
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase DbConnection::Prepared(const QString& driver) {
    if (QSqlDatabase::contains(name)) {
        if (QSqlDatabase::database(name, false).driverName() == driver)
            return QSqlDatabase::database(name, false);
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(driver, name);
}

bool DbConnection::Open() {
    Close();
    lastError.clear();
    if (!Server.isEmpty())
        return OpenServer();
    engine = Engine::SQLite;
    const QString path = DataSourceOf(ConnectionString);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        lastError = QStringLiteral("数据库文件“%1”不存在").arg(path);
        return false;
    }
    // Every connection of the program is used by one thread at a time: the engine then needs no
    // lock around each call (the rows of a large result are read by millions of calls). This can
    // only be chosen before the engine's first use; after it, the engine keeps its locks.
    [[maybe_unused]] static const int unlocked = sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    QSqlDatabase db = Prepared(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    // The record of the last clean close is used once: while the file is open it no longer holds.
    const bool asLeft = FileStamp::IsAsLeft(path);
    FileStamp::Forget(path);
    if (!db.open()) {
        lastError = db.lastError().text();
        return false;
    }
    auto* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
    QString problem;
    if (!RegisterJetFunctions(handle))
        problem = QStringLiteral("无法注册数据库函数");
    else
        problem = Schema::CheckDatabase(db, asLeft ? Schema::PageCheck::AllButDocumentsAndVouchers
                                                   : Schema::PageCheck::EveryPage);
    if (!problem.isEmpty()) {
        lastError = problem;
        db.close();
        return false;
    }
    QSqlQuery settings(db);
    for (const char* sql : connectionSettings)
        settings.exec(QLatin1String(sql));
    openPath = path;
    damageSeen = false;
    return true;
}

bool DbConnection::OpenServer() {
    engine = Engine::PostgreSql;
    QString problem;
    const QString options = PgBackend::ConnectOptions(Server, &problem);
    if (options.isEmpty()) {
        lastError = QStringLiteral("数据库服务器的连接字符串有误：") + problem;
        return false;
    }
    QSqlDatabase db = Prepared(QStringLiteral("QPSQL"));
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString reason = db.lastError().databaseText().trimmed();
        lastError =
            QStringLiteral("无法连接数据库服务器：") + (reason.isEmpty() ? db.lastError().text() : reason);
        return false;
    }
    QSqlQuery settings(db);
    // The Qt driver has decided at connect how to write bound texts: with the start-up options
    // dropped (a connection pool may) it would double every backslash.
    if (!settings.exec(QStringLiteral("SELECT current_setting('standard_conforming_strings')")) ||
        !settings.next() || settings.value(0).toString() != QLatin1String("on")) {
        lastError =
            QStringLiteral("数据库服务器没有接受本软件连接时的会话设置（standard_conforming_strings = "
                           "on）。请直接连接数据库服务器，或让连接池转发连接选项（options）。");
        settings.finish();
        db.close();
        return false;
    }
    settings.finish();
    for (const char* sql : serverSessionSettings) {
        if (!settings.exec(QLatin1String(sql))) {
            lastError = QStringLiteral("数据库服务器不接受本软件需要的会话设置“%1”：%2")
                            .arg(QLatin1String(sql), settings.lastError().databaseText().trimmed());
            db.close();
            return false;
        }
    }
    settings.finish();
    problem = Schema::CheckDatabase(db, Schema::PageCheck::EveryPage);
    if (!problem.isEmpty()) {
        lastError = problem;
        db.close();
        return false;
    }
    // The server announces every change to the books (ChangeMark counts the announcements).
    if (!settings.exec(QStringLiteral("LISTEN %1").arg(QLatin1String(Schema::ChangeChannel)))) {
        lastError = QStringLiteral("数据库服务器不接受本软件需要的通知（LISTEN）：") +
                    settings.lastError().databaseText().trimmed();
        db.close();
        return false;
    }
    settings.finish();
    ++serverOpenings;
    return true;
}

QString DbConnection::EngineSql(const QString& jetSql) const {
    return engine == Engine::PostgreSql ? ToPostgresSql(jetSql) : ToEngineSql(jetSql);
}

pg_conn* DbConnection::ServerHandle() const {
    const QSqlDatabase db = Database();
    if (engine != Engine::PostgreSql)
        throw KestrelError(QStringLiteral("数据库不在服务器上"));
    return *static_cast<pg_conn* const*>(db.driver()->handle().data());
}

QString DbConnection::ChangeMark() const {
    if (!Connected())
        return QString();
    // On a server every committed change to the books is announced to the workstations listening,
    // this one included. A round trip brings every announcement of a change committed before it:
    // the server sends what is pending before it answers. Within a transaction the server holds
    // them back, and the mark cannot tell.
    if (engine == Engine::PostgreSql) {
        pg_conn* server = ServerHandle();
        if (PQtransactionStatus(server) != PQTRANS_IDLE)
            return QString();
        PQclear(PQexec(server, ""));
        while (PGnotify* notice = PQnotifies(server)) {
            ++serverChanges;
            PQfreemem(notice);
        }
        return QString::number(serverOpenings) + QLatin1Char(':') + QString::number(serverChanges);
    }
    // Another connection's commit changes the file's data version; this connection's own changes
    // are counted by the connection.
    sqlite3* handle = Handle();
    sqlite3_stmt* statement = nullptr;
    QString mark;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        mark = QString::number(sqlite3_column_int64(statement, 0)) + QLatin1Char(':') +
               QString::number(sqlite3_total_changes64(handle));
    sqlite3_finalize(statement);
    return mark;
}

std::vector<int> DbConnection::TextRanks(const QStringList& texts) const {
    std::vector<int> order(static_cast<size_t>(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> ranks(order.size());
    auto rank = [&](auto less) {
        std::sort(order.begin(), order.end(), less);
        int r = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && less(order[i - 1], order[i]))
                ++r;
            ranks[static_cast<size_t>(order[i])] = r;
        }
    };
    if (engine == Engine::PostgreSql) {
        // The server's collation of these columns: ICU's root order at the second strength (letter
        // case ignored), compared through sort keys made once per text.
        QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size());
        for (const QString& text : texts)
            keys.push_back(collator.sortKey(text));
        rank([&](int a, int b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        });
        return ranks;
    }
    // SQLite's NOCASE: the UTF-8 bytes with the ASCII capitals taken as small letters.
    std::vector<QByteArray> keys;
    keys.reserve(order.size());
    for (const QString& text : texts) {
        QByteArray key = text.toUtf8();
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        keys.push_back(std::move(key));
    }
    rank([&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
    return ranks;
}

void DbConnection::NoteFailure(int engineCode) {
    if (engine != Engine::SQLite)
        return; // a server looks after its own files
    switch (engineCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
        damageSeen = true;
        break;
    default:
        break;
    }
}

sqlite3* DbConnection::Handle() const {
    const QSqlDatabase db = Database();
    if (engine != Engine::SQLite)
        throw KestrelError(QStringLiteral("此操作只适用于数据库文件，不适用于数据库服务器"));
    return *static_cast<sqlite3* const*>(db.driver()->handle().data());
}

void DbConnection::ReleaseMappedPages() {
    if (engine != Engine::SQLite || !Connected())
        return;
    sqlite3* db = Handle();
    // A limit of 0 unmaps the file and gives back the limit it had; setting that again maps the
    // file anew, its pages coming in only as they are read.
    sqlite3_int64 limit = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_MMAP_SIZE, &limit) == SQLITE_OK && limit > 0)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_MMAP_SIZE, &limit);
}

void DbConnection::ReleaseMappedPagesWhenIdle() {
    if (engine != Engine::SQLite)
        return;
    if (!idleRelease) {
        idleRelease = std::make_unique<QTimer>();
        idleRelease->setSingleShot(true);
        idleRelease->callOnTimeout([this] { ReleaseMappedPages(); });
    }
    idleRelease->start(MappedPagesIdleMs);
}

void DbConnection::Close() {
    keptStatements.clear();
    if (idleRelease)
        idleRelease->stop();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    if (!openPath.isEmpty() && !damageSeen)
        FileStamp::Remember(openPath);
    openPath.clear();
}

QSqlQuery& DbConnection::KeptStatement(const QString& engineSql) {
    std::shared_ptr<QSqlQuery>& kept = keptStatements[engineSql];
    if (!kept) {
        kept = std::make_shared<QSqlQuery>(Database());
        if (!kept->prepare(engineSql)) {
            const QString error = kept->lastError().text();
            keptStatements.remove(engineSql);
            throw KestrelError(QStringLiteral("准备语句失败：") + error);
        }
    }
    return *kept;
}

bool DbConnection::Connected() const {
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

QSqlDatabase DbConnection::Database() const {
    if (!Connected())
        throw KestrelError(QStringLiteral("数据库连接未打开"));
    return QSqlDatabase::database(name, false);
}

Transaction::Transaction(DbConnection& connection)
    : connection(&connection)
    , db(connection.Database()) {
    open = db.transaction();
    if (!open)
        throw KestrelError(QStringLiteral("无法开始数据库事务：") + db.lastError().text());
    // The history rows written in this transaction are one action, undone together.
    connection.HistoryAction = static_cast<qint64>(QRandomGenerator::global()->generate64() >> 2) + 1;
    connection.HistoryUndoes = 0;
}

Transaction::~Transaction() {
    if (open)
        db.rollback();
    connection->HistoryAction = 0;
    connection->HistoryUndoes = 0;
    connection->PendingHistory.clear();
}

namespace {

// The history rows of the transaction and its COMMIT in one round trip to the server; the
// server's message when either fails (the transaction is then left to roll back).
QString CommitWithHistory(DbConnection& connection, const QString& historySql) {
    PGresult* result = PQexec(connection.ServerHandle(), (historySql + QStringLiteral("; COMMIT")).toUtf8());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    QString error;
    if (!ok)
        error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    return ok ? QString() : error.isEmpty() ? QStringLiteral("COMMIT") : error;
}

} // namespace

void Transaction::Commit() {
    if (!open)
        return;
    const QString historySql = History::TakePendingSql(*connection);
    const QString error = !historySql.isEmpty() ? CommitWithHistory(*connection, historySql)
                          : db.commit()         ? QString()
                                                : db.lastError().text();
    if (!error.isEmpty()) {
        db.rollback();
        open = false;
        throw KestrelError(QStringLiteral("数据库事务提交失败：") + error);
    }
    open = false;
}
