// Global HTMLMinifier: minify(html, options) returns a promise of the minified text.
// The package's browser-ready ES bundle carries its Node dependencies (clean-css, terser) already
// shimmed, so it runs with the few host globals the engine provides.
export { minify } from 'html-minifier-terser/dist/htmlminifier.esm.bundle';
