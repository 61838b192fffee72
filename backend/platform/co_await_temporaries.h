#pragma once

// GCC 12 (Debian 12's g++ 12.2, which makes the dev, sanitizer and MinGW-w64 builds) destroys
// twice a temporary that aggregate initialisation builds inside a co_await's full-expression: a
// braced aggregate, as in `co_await send(record{id, name})`, or a lambda whose captures own
// something, as in `co_await call(job, [lookup] { ... })`. The members' destructors then run
// twice: a string is freed twice, a shared_ptr released once too often. Clang builds both right.
// Such a value is therefore built as a named object in a statement of its own and moved in:
//   record server{id, name};
//   co_await send(std::move(server));
// The sites that rely on this point here. Remove once every compiler that builds the project
// runs the one-line form of the example above under AddressSanitizer without a report.
namespace nimbra::platform::gcc12_co_await_workaround {}
