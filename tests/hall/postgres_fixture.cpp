/*
 * Runs a private PostgreSQL 15 cluster for a test, reached through a Unix socket in its own
 * folder. The constructor creates the cluster and starts it; stop() and start() can then alternate
 * on the same data. The destructor stops a running server before the members, folder_ among them,
 * are destroyed.
 */
#include "postgres_fixture.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace hall_test {
namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";

// The command as the user that may own a cluster.
std::string as_owner(const std::string& command) {
    // PostgreSQL refuses to run as root, so root hands the command to the postgres user.
    if (geteuid() != 0) return command;
    return "runuser -u postgres -- " + command;
}

void run(const std::string& command) {
    std::string quiet = command + " >/dev/null 2>&1";
    if (std::system(quiet.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

// An empty result means the cluster can be run; otherwise it is the reason why not.
std::string Postgres::unavailable() {
    if (access((std::string(kBin) + "initdb").c_str(), X_OK) != 0)
        return "PostgreSQL 15 is not installed (tools/install-deps.sh hall)";
    if (geteuid() == 0 && !getpwnam("postgres")) return "no postgres user to run PostgreSQL as";
    return {};
}

Postgres::Postgres(bool durable) : durable_(durable) {
    // initdb runs as postgres and must be able to create the data directory in here.
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw || chown(folder_.path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand the folder to postgres");
    }
    std::string dir = folder_.path.string();
    run(as_owner(std::string(kBin) + "initdb -D " + dir + "/data -U hall -A trust --no-sync"));
    start();
}

Postgres::~Postgres() {
    if (running_) stop();
}

void Postgres::start() {
    std::string dir = folder_.path.string();
    // -w returns only once the server accepts connections, or fails after 60 seconds. With no
    // listen address there is no TCP port for clusters to compete for.
    run(as_owner(std::string(kBin) + "pg_ctl -D " + dir + "/data -l " + dir +
                 "/server.log -w -t 60 -o \"-k " + dir +
                 " -c listen_addresses='' -c max_connections=200" +
                 (durable_ ? "" : " -c fsync=off") + "\" start"));
    running_ = true;
}

void Postgres::stop() {
    std::string dir = folder_.path.string();
    // A fast stop disconnects clients instead of waiting for them to leave.
    run(as_owner(std::string(kBin) + "pg_ctl -D " + dir + "/data -w -t 60 -m fast stop"));
    running_ = false;
}

std::string Postgres::uri() const {
    // A host that starts with a slash is taken as the socket's directory.
    return "postgresql:///postgres?host=" + folder_.path.string() + "&user=hall";
}

}  // namespace hall_test
