// Anchor source of the shared precompiled headers.
