#pragma once

class IPlugRTAS;

/**
 * Makes the plug-in instance that a new process owns (and deletes through the virtual
 * destructor). Declared here, defined by the plug-in class; it serialises construction itself.
 * [main thread]
 */
IPlugRTAS* CreatePlugInstance();

using PlugInstanceFactory = IPlugRTAS* (*)();

/**
 * Replaces the factory that processes call, so tests can build processes around their own
 * plug-ins; null restores `CreatePlugInstance`. Returns the factory in use before. Set it
 * while no process is being constructed.
 */
PlugInstanceFactory SetPlugInstanceFactory(PlugInstanceFactory factory);

/** What the process constructor calls: the replacement factory when one is set, else
 * `CreatePlugInstance`. */
IPlugRTAS* MakePlugInstance();
