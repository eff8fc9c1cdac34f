/*
 * Merging is on from construction until the destructor calls stop_merging().
 */
#include "picture/merged_redraws.h"

namespace cobble {

MergedRedraws::MergedRedraws(Redraws& redraws) : redraws_(redraws) { redraws_.merging_ = true; }

MergedRedraws::~MergedRedraws() { redraws_.stop_merging(); }

}  // namespace cobble
