// What the page reads of the module's answers (web/loader.js) beyond plain fields, each in one
// function, so that a change in their shape lands here alone.

// A failed typed conversion's line, column, message and the input's part to mark (UTF-16).
export function conversionFailure(result) {
  return {
    line: result.line,
    column: result.column,
    message: result.message,
    markStart: result.markStart,
    markEnd: result.markEnd,
  };
}

// A found record's texts as quill show lists them: character, Unicode, three codes, row-cell, kind, notes.
export function listedFields(record) {
  return record.line.split('\t');
}

// A found record's character.
export function recordCharacter(record) {
  return record.line.split('\t')[0];
}

// Why a record was not found, as quill show says it.
export function notFoundReason(record) {
  return record.line;
}
