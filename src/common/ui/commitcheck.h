#pragma once

// A page of a settings window with values that must hold together before the window commits
// them ("&OK", "Použít"): the window asks every such page first and commits nothing while one
// refuses. A page that refuses has told the operator why.
class CommitCheck
{
public:
    virtual ~CommitCheck() = default;
    virtual bool readyToCommit() = 0;

protected:
    CommitCheck() = default;
    CommitCheck(const CommitCheck &) = default;
    CommitCheck &operator=(const CommitCheck &) = default;
};
