// Stands in for the sources of an area library that has none yet.
