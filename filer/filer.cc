// Placeholder so that the filer's library has a source until it is built.
namespace quelvan::filer {}
