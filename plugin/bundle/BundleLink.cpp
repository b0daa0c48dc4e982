// The bundle's executable is the plug-in's libraries linked into one loadable module: the plug-in
// class, the host adapter, the editor and the host's plug-in library with the bundle's entry
// points. Malvoren.exports says what it shows its host; this unit only gives the module a source.
