// zorscene_canonical IN: prints a scene file with every document's members in a fixed order
// (by class, then name), for the golden tests. The material upgrade replaces the objects it
// collects in the order of their addresses (an ordered map keyed by pointer), and each new
// object joins its document at the end, so the members' order in a converted scene differs
// from run to run and from build to build; everything else in the file does not.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "zorscene/SceneFile.h"

using namespace zorsdk_cm_infra;
using velorin::platform::scenefile::SceneFile;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorscene_canonical SCENE\n");
        return 2;
    }
    try {
        KZorSdkManager manager;
        const auto documents = SceneFile::Load(manager, argv[1]);
        for (KZorDocument* document : documents.documents) {
            struct Member {
                KZorObject* object;
                EZorConnectionType type;
            };
            std::vector<Member> members;
            for (int i = 0; i < document->GetSrcObjectCount(); ++i) {
                KZorObject* member = document->GetSrcObject(i);
                members.push_back(
                    {member, document->GetRootProperty().GetSrcObjectConnectionType(member)});
            }
            std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
                const std::string classA = a.object->GetRuntimeClassId().GetName();
                const std::string classB = b.object->GetRuntimeClassId().GetName();
                return classA != classB ? classA < classB
                                        : std::string(a.object->GetName()) < b.object->GetName();
            });
            for (const Member& m : members) document->DisconnectSrcObject(m.object);
            for (const Member& m : members) document->ConnectSrcObject(m.object, m.type);
        }
        std::vector<KZorDocument*> others(documents.documents.begin() + 1,
                                          documents.documents.end());
        std::cout << SceneFile::ToText(*documents.scene, others);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorscene_canonical: %s\n", e.what());
        return 1;
    }
    return 0;
}
