/*
 * Runs the same statements on one SQLite file. Each connection has its own handle and its own
 * cache of prepared statements, while the connections of one database share its writer mutex by
 * reference, so the database must outlive them. begin takes the mutex, and commit or rollback
 * gives it back. A write made without begin does not take it and relies on SQLite's busy timeout.
 */
#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "hall/sql.h"

namespace hall {
namespace {

class SqliteConnection : public Connection {
  public:
    SqliteConnection(const std::string& path, std::mutex& writer) : writer_(writer) {
        // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use it
        // at once.
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // SQLite usually hands out a handle even when opening fails, and it must still be
            // closed.
            sqlite3_close(db_);
            throw StoreUnavailable("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    }
    ~SqliteConnection() override {
        // Ends an open transaction and frees the mutex for the other connections. The statements
        // go next, because sqlite3_close refuses while one is left.
        rollback();
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::kSqlite; }

    std::vector<Row> query(const std::string& sql, const std::vector<Value>& params) override {
        sqlite3_stmt* stmt = prepared(sql);
        // A query that threw left its statement where it stopped. Bindings outlast a reset, so
        // they are cleared separately.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // Built in place: GCC 12 warns falsely of overlap for "$" + std::to_string.
            std::string name(1, '$');
            name += std::to_string(i + 1);
            // Looked up by name because SQLite numbers $ parameters as they first appear: in
            // VALUES ($2, $1), $2 has index 1.
            int at = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (at == 0) continue;
            const Value& v = params[i];
            if (auto n = std::get_if<std::int64_t>(&v))
                sqlite3_bind_int64(stmt, at, *n);
            else if (auto s = std::get_if<std::string>(&v))
                sqlite3_bind_text(stmt, at, s->data(), int(s->size()), SQLITE_TRANSIENT);
            else {
                const std::string& b = std::get<Blob>(v).bytes;
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as the cached statement stays
                // bound after params is gone.
                sqlite3_bind_blob(stmt, at, b.data(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        std::vector<Row> rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            Row row;
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.emplace_back();
                    continue;
                }
                // An integer becomes its digits here, so 42 is read as "42", as from PostgreSQL.
                // The size is asked after this call because the conversion can change it.
                const void* data = sqlite3_column_blob(stmt, c);
                int size = sqlite3_column_bytes(stmt, c);
                row.emplace_back(std::string(static_cast<const char*>(data), std::size_t(size)));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        return rows;
    }

    void script(const std::string& sql) override {
        char* error = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        if (error) sqlite3_free(error);
        if (rc != SQLITE_OK) fail(rc);
    }

    // The writers of this process take turns here rather than in SQLite's busy handler,
    // which sleeps and lets a late one in first: one waits longest there under load.
    void begin() override {
        writer_.lock();
        writing_ = true;
        try {
            // IMMEDIATE can still fail when another process holds the write lock for too long. No
            // transaction is open then, so the mutex is given back at once.
            query("BEGIN IMMEDIATE", {});
        } catch (...) {
            done_writing();
            throw;
        }
    }
    void commit() override {
        // When COMMIT throws, the mutex stays held until the caller calls rollback.
        query("COMMIT", {});
        done_writing();
    }
    void rollback() noexcept override {
        // Autocommit is on when no transaction is open: none was begun, or SQLite has already
        // undone it after an error.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        done_writing();
    }

  private:
    // Does nothing when this connection does not hold the mutex, so a rollback after a failed
    // begin or a finished commit is harmless.
    void done_writing() {
        if (writing_) writer_.unlock();
        writing_ = false;
    }

    sqlite3_stmt* prepared(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        statements_.emplace(sql, stmt);
        return stmt;
    }

    [[noreturn]] void fail(int rc) {
        std::string why = sqlite3_errmsg(db_);
        // Extended codes keep the primary one in the low byte: 2067, a unique violation, & 0xFF is
        // 19, SQLITE_CONSTRAINT.
        int primary = rc & 0xFF;
        if (primary == SQLITE_CONSTRAINT) throw std::logic_error("constraint: " + why);
        throw StoreUnavailable("sqlite: " + why);
    }

    std::mutex& writer_;
    bool writing_ = false;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqliteDatabase : public Database {
  public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<Connection> connect() override {
        return std::make_unique<SqliteConnection>(path_, writer_);
    }

  private:
    std::string path_;
    std::mutex writer_;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
}

std::unique_ptr<Database> open_database(const std::string& where) {
    // rfind from position 0 matches only at the start. Any other text is taken as a file path.
    if (where.rfind("postgresql:", 0) == 0 || where.rfind("postgres:", 0) == 0)
        return open_postgres(where);
    return open_sqlite(where);
}

}  // namespace hall
