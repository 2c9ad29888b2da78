#pragma once

#include "zorsdk/Export.h"
#include "zorsdk/KZorObject.h"

namespace zorsdk_cm_infra {

// The shading classes. Their settings are dynamic properties; the classes differ by their ids,
// which the material upgrade and the light conversion look for.

/// A surface material: a legacy one, or a Tessel 2 material made from an asset definition.
class ZORSDK_API KZorSurfaceMaterial : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorSurfaceMaterial, KZorObject)
};

/// Lambert material; carries "Diffuse" (DTDouble3, default 0.8, 0.8, 0.8).
class ZORSDK_API KZorSurfaceLambert : public KZorSurfaceMaterial {
    ZORSDK_OBJECT_DECLARE(KZorSurfaceLambert, KZorSurfaceMaterial)
};

/// Phong material; a Lambert with "Specular" (DTDouble3) and "Shininess" (DTDouble) besides.
class ZORSDK_API KZorSurfacePhong : public KZorSurfaceLambert {
    ZORSDK_OBJECT_DECLARE(KZorSurfacePhong, KZorSurfaceLambert)
};

/// A texture, connected to the material property it feeds.
class ZORSDK_API KZorTexture : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorTexture, KZorObject)
};

/// An environment, such as a sun and sky.
class ZORSDK_API KZorEnvironment : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorEnvironment, KZorObject)
};

/// Geometry made by a generator at render time, such as a plant.
class ZORSDK_API KZorProceduralGeometry : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorProceduralGeometry, KZorObject)
};

/// The small scene a material preview is rendered in.
class ZORSDK_API KZorSwatchScene : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorSwatchScene, KZorObject)
};

/// An effect applied to the whole scene.
class ZORSDK_API KZorSceneEffect : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorSceneEffect, KZorObject)
};

/// A step applied to the rendered image.
class ZORSDK_API KZorImageProcess : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorImageProcess, KZorObject)
};

/// Registered as "KZorImageProcessSimpleToneMapper"; carries the doubles "ExposureValue" (0),
/// "Highlights" (0.25), "Midtones" (1), "Shadows" (0.2), "WhitePoint" (6500), "Saturation" (1).
class ZORSDK_API KZorImageProcessSimpleToneMapper : public KZorImageProcess {
    ZORSDK_OBJECT_DECLARE(KZorImageProcessSimpleToneMapper, KZorImageProcess)
};

/// A host application's exposure settings, carried as dynamic properties.
class ZORSDK_API KZorExposureControl : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorExposureControl, KZorObject)
};

}  // namespace zorsdk_cm_infra
