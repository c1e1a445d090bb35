#pragma once

#include <QString>
#include <memory>

#include "platform/db/FirebirdValues.h"

// The Firebird client's calls that the runner makes on an attachment: transactions, and a statement run
// with its rows fetched whole. Over the remote protocol a statement costs two round trips: its prepare,
// and its execute sent together with the first fetch (the client defers the execute), which brings the
// rows in batches; the statement's free goes along with the next call. Each call throws DatabaseError
// with the client's message.
namespace firebird {

// Starts a read-only snapshot transaction: what runs in it sees the database as it stood at its start.
unsigned startSnapshot(unsigned attachment, const QString& statement);
// Starts a read-only read committed transaction: what runs in it sees what is committed as it runs. Being
// read-only, it holds back no garbage collection and may stay open.
unsigned startReadCommitted(unsigned attachment, const QString& statement);
// Commits `transaction` (rolls it back where that fails, and logs it) and sets it to 0. Never throws.
void endTransaction(unsigned& transaction);

// Prepares and runs `statement` in `transaction` and fetches its whole result, blobs included. Nothing
// stays prepared.
std::shared_ptr<const Rows> fetch(unsigned attachment, unsigned* transaction, const QString& statement);
// The same, with `statement` compiled in `compileIn`: the tables' definitions it compiles against are those
// `compileIn` sees, its rows those `transaction` sees.
std::shared_ptr<const Rows> fetch(unsigned attachment, unsigned* compileIn, unsigned* transaction,
                                  const QString& statement);

}  // namespace firebird
