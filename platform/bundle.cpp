// The shared platform library is the union of the service areas; it has no code of its own.
