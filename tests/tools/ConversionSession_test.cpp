// A session's checks of what it loaded and what the conversion left.

#include "ConversionSession.h"

#include <gtest/gtest.h>

#include "ToolError.h"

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

}  // namespace
