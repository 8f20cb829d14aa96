// expect-exit: 1
// expect-stderr: syntax_error.js: 
// A script that does not compile fails like one that throws.
var a = ;
