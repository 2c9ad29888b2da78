/*
 * Gives marked declarations default symbol visibility when VLRN_ASSETAPI_BUILDING is defined,
 * otherwise adds nothing.
 */
#pragma once

#if defined(VLRN_ASSETAPI_BUILDING)
#define VLRN_ASSETAPI_API __attribute__((visibility("default")))
#else
#define VLRN_ASSETAPI_API
#endif
