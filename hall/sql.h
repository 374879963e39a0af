// The little of SQL the hall needs, over SQLite and PostgreSQL alike: numbered parameters
// ($1, $2...), rows of text, transactions. Each statement is prepared once per connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace hall {

// The store cannot be reached or cannot write now (down, busy, disk full): the hall answers
// 503 and tries again at the next request.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Blob {
    std::string bytes;
};
using Value = std::variant<std::int64_t, std::string, Blob>;
// Each column as text (a blob as its bytes), nothing for NULL.
using Row = std::vector<std::optional<std::string>>;

enum class Dialect { kSqlite, kPostgres };

class Connection {
  public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    // One statement; its rows. Throws StoreUnavailable.
    virtual std::vector<Row> query(const std::string& sql,
                                   const std::vector<Value>& params = {}) = 0;
    // A plain script of statements without parameters (the migrations).
    virtual void script(const std::string& sql) = 0;
    // A transaction that writes: taken at once on SQLite, so two writers never deadlock.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
};

// The connections of one store, lent one at a time to each request.
class Database {
  public:
    virtual ~Database() = default;
    virtual std::unique_ptr<Connection> connect() = 0;
};

// `path` or a postgresql:// URI.
std::unique_ptr<Database> open_database(const std::string& where);
std::unique_ptr<Database> open_sqlite(const std::string& path);
std::unique_ptr<Database> open_postgres(const std::string& uri);

}  // namespace hall
