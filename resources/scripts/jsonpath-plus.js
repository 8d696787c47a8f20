// Global jsonpath: the JSONPath function, and query(json, path), the list of matched values.
// Filter expressions run in the library's own safe evaluator, never through eval.
import { JSONPath } from 'jsonpath-plus';

export { JSONPath };

export function query(json, path) {
    return JSONPath({ path, json, wrap: true, eval: 'safe' });
}
