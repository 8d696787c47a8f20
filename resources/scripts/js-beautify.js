// Global jsBeautify: html_beautify, css_beautify and js_beautify, each (source, options) -> text.
import beautify from 'js-beautify';

export const html_beautify = beautify.html;
export const css_beautify = beautify.css;
export const js_beautify = beautify.js;
