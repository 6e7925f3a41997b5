// messages.h: every misuse message the module raises, worded in one place.
// Scripts match some of them, so they stay exactly as they are.
#pragma once

namespace lsqlite3::message {

inline constexpr char kClosedDatabase[] = "attempt to use closed sqlite database";
inline constexpr char kClosedStatement[] = "attempt to use closed sqlite virtual machine";
inline constexpr char kClosedBackup[] = "attempt to use closed sqlite database backup";
inline constexpr char kInvalidContext[] = "invalid sqlite context";
inline constexpr char kScalarContext[] = "attempt to call aggregate method from scalar function";
inline constexpr char kReadOnlyTable[] = "attempt to change readonly table";

// Guards against re-entering SQLite where it would act on freed or half-updated state.
inline constexpr char kRunningStatement[] = "attempt to use running sqlite virtual machine";
inline constexpr char kInsideHook[] = "attempt to use sqlite database inside one of its hooks";
inline constexpr char kCloseWhileRunning[] = "attempt to close sqlite database while it runs a statement";

inline constexpr char kNoCurrentRow[] = "misuse of function";
inline constexpr char kColumnRange[] = "index out of range [0..%d]";
inline constexpr char kBindRange[] = "bind index out of range [1..%d]";
inline constexpr char kBindType[] = "index (%d) - invalid data type for bind (%s)";
inline constexpr char kBindCount[] = "incorrect number of parameters to bind (%d given, %d to bind)";
inline constexpr char kIteratorArguments[] = "Required either %d parameters or a single table, got %d.";
inline constexpr char kResultType[] = "invalid result type %s";
inline constexpr char kNoInteger[] = "number has no integer representation";
inline constexpr char kCollationFunction[] = "create_collation: function or nil expected";
inline constexpr char kSqlTooLong[] = "SQL text too long";

}  // namespace lsqlite3::message
