// The schema, as numbered steps applied once each, in order, when the hall starts.
#pragma once

#include "hall/sql.h"

namespace hall {

// Applies what the store lacks, in one transaction, one starting hall at a time.
void migrate(Connection& db);

}  // namespace hall
