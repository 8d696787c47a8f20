// Global jmespath: search(data, expression), compile(expression), tokenize(expression).
export { search, compile, tokenize } from 'jmespath';
