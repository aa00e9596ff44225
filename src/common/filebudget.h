#pragma once

#include <QtGlobal>

// The open files of a process are one budget: sockets of strangers' devices must never take the
// descriptors that the race path needs (backup, archive, recovery file, settings, log). The
// servers refuse a connection whose descriptor reaches into the reserve at the top of the limit;
// POSIX hands out the lowest free number, so a high number means the budget is nearly spent.
namespace FileBudget {

constexpr int kReserve = 64;

// The soft limit of open files now (-1 when unknown).
qint64 openFileLimit();
// Raises the soft limit to the hard limit; returns the new soft limit.
qint64 raiseOpenFileLimit();
// Sets the soft limit (at most the hard limit); false when refused.
bool setOpenFileLimit(qint64 soft);
// Caps the process's address space; false when refused.
bool setAddressSpaceLimit(qint64 bytes);
// True when a new descriptor with this number leaves fewer than `reserve` below the limit.
bool inReserve(qintptr descriptor, int reserve = kReserve);
// The number of descriptors open in this process (-1 when unknown).
int openFileCount();

} // namespace FileBudget
