#pragma once

#include "RideProcessor.h"

/** The ride loop without its shortcuts: same inputs, outputs and state changes as
 *  RideProcessor::RideSamples, the way it was computed before them. */
void BaselineRideSamples(RideProcessor& r, double** inputs, double** outputs, int frames,
                         int connectedInputs, int connectedOutputs);
