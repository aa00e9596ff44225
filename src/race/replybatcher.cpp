#include "race/replybatcher.h"

#include "common/errorlog.h"
#include "race/outputshub.h"
#include "race/passprocessor.h"
#include "race/racebackup.h"
#include "race/racejournal.h"

ReplyBatcher::ReplyBatcher(PassProcessor &passes, RaceBackup &backup, OutputsHub &outputs)
    : m_passes(passes)
    , m_backup(backup)
    , m_outputs(outputs)
{
}

void ReplyBatcher::beginReply()
{
    m_outputs.beginBatch();
    m_backup.beginBatch();
    if (m_journal)
        m_journal->beginReply();
}

bool ReplyBatcher::endReply(int ramp, int nextReplyCount)
{
    const bool kept = m_passes.queuedCount() == 0;
    const int countedRamp = kept ? ramp : 0;
    // The journal tells its own failures; the reply is kept by the backup alone.
    if (m_journal)
        m_journal->endReply();
    if (!m_backup.commitBatch(countedRamp, nextReplyCount) && m_errorLog) {
        // The passes are counted in the race all the same; only the backup lacks them.
        m_errorLog->logError(countedRamp ? QStringLiteral("Záloha průjezdů z rampy %1 se nezdařila").arg(ramp)
                                         : QStringLiteral("Záloha průjezdů se nezdařila"));
    }
    m_outputs.endBatch();
    return kept;
}
