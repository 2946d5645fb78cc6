#include "ServerDatabase.h"

#include "foundation/Connection.h"
#include "foundation/PgBackend.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QString ServerDatabase::TestServer() {
    return qEnvironmentVariable("KESTREL_PG_TEST");
}

namespace {

// Opens a connection to the server's own database; "" or the error.
QString OpenAdministration(QSqlDatabase& db) {
    QString problem;
    db.setConnectOptions(PgBackend::ConnectOptions(ServerDatabase::TestServer(), &problem));
    if (!problem.isEmpty())
        return problem;
    return db.open() ? QString() : db.lastError().text();
}

const QString KeptAdministration = QStringLiteral("kestrel-admin");
bool administrationClosed = false;

void CloseAdministration() {
    QSqlDatabase::database(KeptAdministration, false).close();
    QSqlDatabase::removeDatabase(KeptAdministration);
    administrationClosed = true;
}

// One statement on a connection of its own (outside the application's lifetime).
QString AdministerOnce(const QString& sql) {
    const QString connection = QStringLiteral("kestrel-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        error = OpenAdministration(db);
        if (error.isEmpty()) {
            if (QSqlQuery query(db); !query.exec(sql))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

} // namespace

QString ServerDatabase::Administer(const QString& sql) {
    // Every test makes and drops a database: one connection kept for the program's run spares the
    // server starting two sessions per test. Closed when the application object goes.
    if (!QCoreApplication::instance() || administrationClosed)
        return AdministerOnce(sql);
    if (!QSqlDatabase::contains(KeptAdministration)) {
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), KeptAdministration);
        qAddPostRoutine(CloseAdministration);
    }
    QSqlDatabase db = QSqlDatabase::database(KeptAdministration, false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!db.isOpen()) {
            if (const QString problem = OpenAdministration(db); !problem.isEmpty())
                return problem;
        }
        QSqlQuery query(db);
        if (query.exec(sql))
            return QString();
        // A connection the server has closed is opened again once.
        if (QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return query.lastError().text();
        db.close();
    }
    return QStringLiteral("no connection to the test server");
}

ServerDatabase::ServerDatabase(const QString& options) {
    Create(QStringLiteral("TEMPLATE template0 ") +
           (options.contains(QLatin1String("ENCODING"), Qt::CaseInsensitive)
                ? options
                : QStringLiteral("ENCODING 'UTF8' ") + options));
}

ServerDatabase::ServerDatabase(const Copy& copy) {
    Create(QStringLiteral("TEMPLATE ") + copy.templateName);
}

void ServerDatabase::Create(const QString& clauses) {
    if (TestServer().isEmpty()) {
        problem = QStringLiteral("no PostgreSQL test server given (KESTREL_PG_TEST)");
        return;
    }
    name = QStringLiteral("kestrel_") + QUuid::createUuid().toString(QUuid::Id128);
    // A copy of the template's files: quicker for a database this small than writing it through
    // the server's log, and every test begins with a new database.
    problem = Administer(QStringLiteral("CREATE DATABASE %1 %2 STRATEGY FILE_COPY").arg(name, clauses));
    if (!problem.isEmpty())
        name.clear();
}

namespace {

// The books written once per test program; dropped when the program's application object goes.
QString& BooksTemplate() {
    static QString name;
    return name;
}

void DropBooksTemplate() {
    if (!BooksTemplate().isEmpty())
        ServerDatabase::Administer(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(BooksTemplate()));
    BooksTemplate().clear();
}

} // namespace

std::unique_ptr<ServerDatabase> ServerDatabase::WithNewBooks() {
    if (BooksTemplate().isEmpty()) {
        auto empty = std::make_unique<ServerDatabase>();
        if (!empty->Available())
            return empty;
        {
            DbConnection books;
            books.Server = empty->ConnectionString();
            if (!books.Open()) {
                empty->problem = books.LastError();
                return empty;
            }
            books.Close();
        }
        BooksTemplate() = empty->name;
        empty->name.clear();
        qAddPostRoutine(DropBooksTemplate);
    }
    return std::unique_ptr<ServerDatabase>(new ServerDatabase(Copy{BooksTemplate()}));
}

ServerDatabase::~ServerDatabase() {
    if (!name.isEmpty())
        Administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

QString ServerDatabase::ConnectionString() const {
    return TestServer() + QStringLiteral(" dbname=") + name;
}
