#pragma once

#include "Engine.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class QTimer;
struct sqlite3;
struct pg_conn;

// The one connection to the database file. Its connection string keeps the form the program has
// always used; the Data Source names the SQLite file, the database password has no counterpart.
class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    QString ConnectionString;
    // A libpq connection string (host, port, database name, user; the password comes from libpq's
    // password file or PGPASSWORD). When set, Open connects to that PostgreSQL server instead of
    // the file of ConnectionString.
    QString Server;

    // Opens the file named by ConnectionString. It must exist and be a database of this program;
    // otherwise nothing is changed in it, the connection stays closed and LastError tells why.
    // Every page is checked unless the file is as this program left it at its last clean close
    // (FileStamp); an older schema version is upgraded.
    bool Open();
    // Closes the connection; after a session that met no damaged page, remembers the file as left.
    void Close();
    // Called with the engine's result code when a statement fails: a damaged file is then checked
    // in full at the next opening.
    void NoteFailure(int engineCode);
    bool Connected() const;
    QString LastError() const { return lastError; }
    QSqlDatabase Database() const;
    Engine CurrentEngine() const { return engine; }
    // A statement of the program (Jet dialect) in the dialect of the engine.
    QString EngineSql(const QString& jetSql) const;
    // The engine's own handle of the open connection; raises KestrelError when it is closed or
    // is not of that engine.
    sqlite3* Handle() const;
    pg_conn* ServerHandle() const;
    // On the file: lets go of the pages of the books that reads have mapped into the program (they
    // stay in the system's file cache, and are mapped again as reads need them), once
    // MappedPagesIdleMs passed in the event loop without another call. Does nothing on a server, or
    // while a statement holds a mapped page. A read through much of the books calls it, so that results kept
    // in the windows cost the program their own memory only, while a query run again soon after finds its
    // pages still mapped (mapping them again adds about a seventh to the time of a large read).
    void ReleaseMappedPagesWhenIdle();
    int MappedPagesIdleMs = 10000;
    QString Name() const { return name; }
    // Called now and then while the server runs a query of this connection (StatementHeartbeat);
    // empty when nobody waits for it.
    std::function<void()> ServerBeat;

    // A mark of what the books hold: it differs from an earlier one whenever anything may have been
    // stored since, by this connection or by any other ("" when the engine cannot tell, equal to
    // no other mark). A result read after a mark was taken is current while the mark stays.
    QString ChangeMark() const;
    // The ranks of texts in the order the engine sorts the text columns that ignore letter case:
    // the first text in that order gets 0, texts the engine holds equal get the same rank.
    std::vector<int> TextRanks(const QStringList& texts) const;
    // Whether the engine sorts an empty value (null) before every other, or after.
    bool NullsSortFirst() const { return engine == Engine::SQLite; }

    // The change history's marks of the transaction under way: the action its history rows
    // belong to (one per transaction), and the history row an undo is reversing (0: none).
    qint64 HistoryAction = 0;
    qint64 HistoryUndoes = 0;
    // On a server, the history rows of the transaction under way (VALUES lists), sent with its
    // COMMIT; dropped when it rolls back.
    QStringList PendingHistory;
    // A statement prepared once on this opening and kept for the next calls with the same text
    // (written many times, as the history's insert); bind every value by position before exec.
    // Kept statements are dropped when the connection closes.
    QSqlQuery& KeptStatement(const QString& engineSql);

private:
    bool OpenServer();
    void ReleaseMappedPages();
    // The Qt connection of this object with the given driver, made anew when the driver differs.
    QSqlDatabase Prepared(const QString& driver);

    Engine engine = Engine::SQLite;
    QString name;
    QString lastError;
    QString openPath; // the file of the open connection
    bool damageSeen = false;
    // On a server: the openings of this object, and the changes announced to this opening.
    qint64 serverOpenings = 0;
    mutable qint64 serverChanges = 0;
    QHash<QString, std::shared_ptr<QSqlQuery>> keptStatements;
    std::unique_ptr<QTimer> idleRelease;
};

// A transaction on a connection: commit explicitly; leaving the scope otherwise rolls it back.
class Transaction {
public:
    explicit Transaction(DbConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    DbConnection* connection;
    QSqlDatabase db;
    bool open = false;
};
