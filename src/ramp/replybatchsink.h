#pragma once

// Where the link tells what became of each valid reply. A ramp hands out a batch of up to 29
// passes and repeats it for as long as it is read at the same register; the read at the other
// register lets it drop the batch. The link emits a reply's events (passReceived) between
// beginReply() and endReply() and moves on to the other register only when endReply() says that
// every event of the batch is kept for good: handled, and its backup rows committed together
// with the ramp's new read count, so that after a kill the first read repeats a batch that was
// not kept.
class ReplyBatchSink
{
public:
    virtual ~ReplyBatchSink() = default;

    virtual void beginReply() = 0;
    // ramp: 1..4 with the read count the link moves to when the batch is kept; 0 for a reply
    // that is not counted (the relay board, a ramp reply carrying the zero time). Returns
    // whether the batch is kept.
    virtual bool endReply(int ramp, int nextReplyCount) = 0;
};
