/*
 * Checks the rule a presentation backend keeps about its operation set: an operation outside the
 * set is refused with a reason and never reaches the program. It also checks that
 * PVNotInstalledBackend answers false to the four state queries and gives its reason for every
 * other operation.
 */
#include "runtime/PVPresentationBackend.h"
#include "support/RecordingPresentationBackend.h"

#include <gtest/gtest.h>

namespace {

using Op = PVPresentationOperation;

// The round's last check expects one call fewer than this array's size, so each operation must
// appear here exactly once.
const Op kEveryOperation[] = {Op::Installed,        Op::Open, Op::Playing,     Op::Frontmost,
                              Op::Version,          Op::Play, Op::Stop,        Op::Black,
                              Op::AutomaticPointer, Op::Pen,  Op::WindowBounds};

TEST(PresentationBackend, AnOperationTheProgramLacksIsNeverAskedOfIt)
{
    for (const Op lacking : kEveryOperation) {
        SCOPED_TRACE(static_cast<int>(lacking));
        // A fresh backend each round, so calls() holds only this round's calls.
        RecordingPresentationBackend backend;
        backend.setOperations(PVPresentationOperations::all().without(lacking));
        for (const Op op : kEveryOperation) {
            // Every operation, including the lacking one, has an answer, so the refusal can come
            // only from the operation set.
            backend.setAnswer(op, PVBackendAnswer::of(true));
        }

        const PVBackendAnswer refused = backend.perform(lacking);
        EXPECT_FALSE(refused.value.has_value());
        EXPECT_FALSE(refused.error.isEmpty()) << "the answer says why";
        EXPECT_TRUE(backend.calls().empty());
        EXPECT_FALSE(backend.supports(lacking));

        // Every other operation still reaches the program.
        for (const Op op : kEveryOperation) {
            if (op != lacking) {
                EXPECT_TRUE(backend.supports(op));
                EXPECT_EQ(backend.perform(op).value, QVariant(true));
                EXPECT_EQ(backend.calls().back(), op);
            }
        }
        EXPECT_EQ(backend.calls().size(), std::size(kEveryOperation) - 1);
    }
}

TEST(PresentationBackend, AProgramThatIsNotThereAnswersNoToQueriesAndItsReasonToTheRest)
{
    PVNotInstalledBackend backend(QStringLiteral("nothing serves this role"));
    for (const Op op : kEveryOperation) {
        SCOPED_TRACE(static_cast<int>(op));
        const PVBackendAnswer answer = backend.perform(op);
        // These four ask about the program's state, and for them a missing program reads as a
        // plain no.
        const bool query = op == Op::Installed || op == Op::Open || op == Op::Playing || op == Op::Frontmost;
        EXPECT_EQ(backend.supports(op), query);
        if (query) {
            EXPECT_EQ(answer.value, std::optional<QVariant>(false));
        } else {
            EXPECT_FALSE(answer.value.has_value());
            EXPECT_EQ(answer.error, QString("nothing serves this role"));
        }
    }
}

} // namespace
