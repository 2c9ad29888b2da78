// A session's checks of what it loaded and what the conversion left.

#include "ConversionSession.h"

#include <gtest/gtest.h>

#include <memory>

#include "ToolError.h"

namespace zorconvert::testing {
namespace {

using namespace zorconvert;
namespace assets = velorin::platform::assets;

TEST(ConversionSession, ABrokenInvariantFailsTheInputNamingIt) {
    ConversionSession session;
    session.InitModule();
    assets::AssetLibrary& library = session.LoadLibrary("");
    EXPECT_NO_THROW(session.CheckInvariants("in.zorscene"));

    // A collection the caller never gives back leaves the library's ledger unbalanced.
    assets::IAssetDefinitionCollection* held =
        library.FindDefinitionsByName(assets::UTF8String("Generic"));
    ASSERT_NE(held, nullptr);
    try {
        session.CheckInvariants("in.zorscene");
        ADD_FAILURE() << "the open collection was not found";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.GetExitCode(), kExitInternal);
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("in.zorscene: after the conversion 1 invariant is broken: ", 0), 0)
            << message;
    }
    library.ReleaseCollection(held);
    EXPECT_NO_THROW(session.CheckInvariants("in.zorscene"));
}

TEST(ConversionSession, ASessionLeftToTheProcessExitStaysWhole) {
    // Under the sanitizers a session taken down here is a use after free below, and one that
    // is not kept reachable is a leak at exit.
    auto session = std::make_unique<ConversionSession>();
    assets::AssetLibrary& library = session->LoadLibrary("");
    zorsdk_cm_infra::KZorSdkManager& manager = session->GetManager();
    const int objects = manager.GetObjectCount();
    ASSERT_GT(objects, 0);
    ConversionSession::LeaveToProcessExit(std::move(session));
    EXPECT_EQ(manager.GetObjectCount(), objects);
    EXPECT_TRUE(library.GetLedger().IsBalanced());
    assets::IAssetDefinitionCollection* found =
        library.FindDefinitionsByName(assets::UTF8String("Generic"));
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->IsEmpty());
    library.ReleaseCollection(found);
}

}  // namespace
}  // namespace zorconvert::testing
