/*
 * Constructs the shading-related object classes and gives some of them their starting properties.
 * Each constructor first runs its parent's with the same manager and name, then creates its own
 * properties through the two file-local helpers. Classes with an empty body add no property here.
 */
#include "SdkInternal.h"

namespace zorsdk_cm_infra {

namespace {

// Creates the property, then sets its value through the handle that Create returned. Since value
// is a double parameter, an integer argument is converted before Set and still matches DTDouble.
void CreateDouble(KZorObject* object, const char* name, double value) {
    KZorProperty::Create(object, name, DTDouble).Set(value);
}

void CreateDouble3(KZorObject* object, const char* name, double x, double y, double z) {
    KZorProperty::Create(object, name, DTDouble3).Set(zorDouble3(x, y, z));
}

}  // namespace

KZorSurfaceMaterial::KZorSurfaceMaterial(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorSurfaceMaterial)

KZorSurfaceLambert::KZorSurfaceLambert(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    // The parent constructor has already finished here, so the property goes onto an object whose
    // base part is complete. All three components start equal, at 0.8.
    CreateDouble3(this, "Diffuse", 0.8, 0.8, 0.8);
}
ZORSDK_OBJECT_IMPLEMENT(KZorSurfaceLambert)

KZorSurfacePhong::KZorSurfacePhong(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    // Only what this class adds is created here; whatever the parent constructor made is already
    // on the object.
    CreateDouble3(this, "Specular", 0.2, 0.2, 0.2);
    CreateDouble(this, "Shininess", 20.0);
}
ZORSDK_OBJECT_IMPLEMENT(KZorSurfacePhong)

KZorTexture::KZorTexture(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorTexture)

KZorEnvironment::KZorEnvironment(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorEnvironment)

KZorProceduralGeometry::KZorProceduralGeometry(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorProceduralGeometry)

KZorSwatchScene::KZorSwatchScene(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorSwatchScene)

KZorSceneEffect::KZorSceneEffect(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorSceneEffect)

KZorImageProcess::KZorImageProcess(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorImageProcess)

KZorImageProcessSimpleToneMapper::KZorImageProcessSimpleToneMapper(KZorSdkManager& manager,
                                                                   const char* name)
    : ParentClass(manager, name) {
    // These are starting values only: nothing here clamps them or ties one to another, so a later
    // change to one leaves the other five as they were. The name strings identify the properties,
    // so changing a spelling creates a differently named property.
    CreateDouble(this, "ExposureValue", 0.0);
    CreateDouble(this, "Highlights", 0.25);
    CreateDouble(this, "Midtones", 1.0);
    CreateDouble(this, "Shadows", 0.2);
    CreateDouble(this, "WhitePoint", 6500.0);
    CreateDouble(this, "Saturation", 1.0);
}
ZORSDK_OBJECT_IMPLEMENT(KZorImageProcessSimpleToneMapper)

KZorExposureControl::KZorExposureControl(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}
ZORSDK_OBJECT_IMPLEMENT(KZorExposureControl)

}  // namespace zorsdk_cm_infra
