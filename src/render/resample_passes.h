#pragma once

#include "pixels/look.h"
#include "pixels/picture.h"
#include "render/resample_buffers.h"
#include "render/resample_plan.h"
#include "render/row_sink.h"

namespace cobble {

// What one worker's passes work with: the plan, its own buffers, the source
// picture and the look its pixels are read through, and the sink, which knows
// the worker as `worker`.
struct PassWork {
    const ResamplePlan& plan;
    ResampleBuffers& buffers;
    const Picture& source;
    const Look& look;
    RowSink& sink;
    int worker;
};

// The passes, one function per PassOrder, each making window rows begin ..
// end - 1 and handing them to the sink (without run_done()).
void copy_rows(const PassWork& work, int begin, int end);
void across_only(const PassWork& work, int begin, int end);
void down_only(const PassWork& work, int begin, int end);
void down_then_across(const PassWork& work, int begin, int end);
void across_then_down(const PassWork& work, int begin, int end);

}  // namespace cobble
