#pragma once

#include "ramp/replybatchsink.h"

class ErrorLog;
class OutputsHub;
class PassProcessor;
class RaceBackup;
class RaceJournal;

// One received reply as one unit: its passes are handled one by one as they come, their backup
// rows and the ramp's read count are committed together at the end (one disk sync per reply
// instead of one per pass), and the displays are rebuilt once. The ramp may drop the batch only
// when none of its events still waits in the pass queue (behind a race finished after a restart,
// until it is stored): a waiting event is not in the backup yet, so the ramp must
// hand the batch out again; the passes that were handled come again as duplicates and are
// dropped.
class ReplyBatcher : public ReplyBatchSink
{
public:
    ReplyBatcher(PassProcessor &passes, RaceBackup &backup, OutputsHub &outputs);

    // Failed commits are written here.
    void setErrorLog(ErrorLog *log) { m_errorLog = log; }
    // The passing journal writes a reply's events to disk before the backup commits them.
    void setJournal(RaceJournal *journal) { m_journal = journal; }

    void beginReply() override;
    bool endReply(int ramp, int nextReplyCount) override;

private:
    PassProcessor &m_passes;
    RaceBackup &m_backup;
    OutputsHub &m_outputs;
    ErrorLog *m_errorLog = nullptr;
    RaceJournal *m_journal = nullptr;
};
