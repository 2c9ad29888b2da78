#pragma once

namespace vlrnasset_converters {

/// Number of Module_ConvertersInit calls not yet matched by a Module_ConvertersRelease. One count
/// for the whole module, whatever the managers.
int GetRegistrationCount();

}  // namespace vlrnasset_converters
