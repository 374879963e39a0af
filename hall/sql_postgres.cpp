/*
 * Runs the numbered-parameter statements on PostgreSQL through libpq. A query is prepared under a
 * short name the first time its text is seen on a connection, then executed by that name with its
 * values laid out in parallel arrays. Each result except a rollback's goes through one function,
 * which throws or turns it into rows of text. Prepared names belong to the server session, so each
 * connection keeps its own map of them.
 */
#include <libpq-fe.h>

#include <unordered_map>

#include "hall/sql.h"

namespace hall {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A bytea column in the text format: \x and two hex digits a byte.
std::string unhex(const char* text, std::size_t size) {
    std::string bytes;
    if (size < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, size);
    bytes.reserve((size - 2) / 2);
    // \x4a6F has size 6: 4 * 16 + 10 = 74 and 6 * 16 + 15 = 111 give "Jo". An unpaired last digit
    // is left out.
    for (std::size_t i = 2; i + 1 < size; i += 2)
        bytes.push_back(char(hex_digit(text[i]) * 16 + hex_digit(text[i + 1])));
    return bytes;
}

class PostgresConnection : public Connection {
  public:
    explicit PostgresConnection(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            // The destructor does not run when a constructor throws, so the connection is closed
            // here, after its message was copied out of it. PQfinish accepts null.
            PQfinish(conn_);
            throw StoreUnavailable("postgresql: " + why.substr(0, why.find('\n')));
        }
        // Without this, libpq prints the server's notices to stderr.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::kPostgres; }

    std::vector<Row> query(const std::string& sql, const std::vector<Value>& params) override {
        const std::string& name = prepared(sql, int(params.size()));
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        std::vector<std::string> numbers;
        // values points into these strings. Growing the vector would move them and leave the
        // earlier pointers dangling, so the room is taken first.
        numbers.reserve(params.size());
        for (const Value& v : params) {
            if (auto n = std::get_if<std::int64_t>(&v)) {
                numbers.push_back(std::to_string(*n));
                values.push_back(numbers.back().c_str());
                lengths.push_back(0);
                formats.push_back(0);
            } else if (auto s = std::get_if<std::string>(&v)) {
                values.push_back(s->c_str());
                lengths.push_back(0);
                formats.push_back(0);
            } else {
                const std::string& b = std::get<Blob>(v).bytes;
                values.push_back(b.data());
                lengths.push_back(int(b.size()));
                // Format 1 is binary: the bytes go as they are with their length, so a zero byte
                // does not end them. The text values above end at their zero byte, and their
                // length is ignored.
                formats.push_back(1);
            }
        }
        // The last 0 asks for text results, which is why a bytea column comes back as hex digits.
        PGresult* res = PQexecPrepared(conn_, name.c_str(), int(params.size()), values.data(),
                                       lengths.data(), formats.data(), 0);
        return rows_of(res);
    }

    // PQexec accepts several statements in one string, which a prepared statement does not.
    void script(const std::string& sql) override { rows_of(PQexec(conn_, sql.c_str())); }
    void begin() override { script("BEGIN"); }
    void commit() override { script("COMMIT"); }
    void rollback() noexcept override {
        // The result is cleared directly: rows_of could throw, and this method is noexcept.
        if (PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK"));
    }

    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

  private:
    const std::string& prepared(const std::string& sql, int params) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string name(1, 's');  // built in place, as in the SQLite statements
        // s0, s1 and so on. Nothing is erased from the map, so its size is a name not yet taken.
        name += std::to_string(statements_.size());
        // Throws before the map is touched, so a statement that failed to prepare is prepared anew
        // next time.
        rows_of(PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr));
        return statements_.emplace(sql, name).first->second;
    }

    // Takes over res, which the caller must not use afterwards. A null res counts as a fatal
    // error.
    std::vector<Row> rows_of(PGresult* res) {
        ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
            const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
            PQclear(res);
            why = why.substr(0, why.find('\n'));
            if (state && std::string(state) == "23505")
                throw std::logic_error("constraint: " + why);
            throw StoreUnavailable("postgresql: " + why);
        }
        std::vector<Row> rows;
        int n = PQntuples(res), columns = PQnfields(res);
        for (int r = 0; r < n; ++r) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                // Asked first, because PQgetvalue gives an empty string for NULL too.
                if (PQgetisnull(res, r, c)) {
                    row.emplace_back();
                    continue;
                }
                const char* text = PQgetvalue(res, r, c);
                std::size_t size = std::size_t(PQgetlength(res, r, c));
                if (PQftype(res, c) == 17)  // bytea
                    row.emplace_back(unhex(text, size));
                else
                    row.emplace_back(std::string(text, size));
            }
            rows.push_back(std::move(row));
        }
        PQclear(res);
        return rows;
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> statements_;
};

class PostgresDatabase : public Database {
  public:
    explicit PostgresDatabase(std::string uri) : uri_(std::move(uri)) {}
    std::unique_ptr<Connection> connect() override {
        return std::make_unique<PostgresConnection>(uri_);
    }

  private:
    std::string uri_;
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& uri) {
    return std::make_unique<PostgresDatabase>(uri);
}

}  // namespace hall
