// Global JSONRepair: jsonrepair(text) -> repaired JSON text, throwing JSONRepairError when the
// text cannot be repaired.
export { jsonrepair, JSONRepairError } from 'jsonrepair';
