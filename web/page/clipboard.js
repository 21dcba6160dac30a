// Copies a text to the clipboard; returns whether the browser copied it.

export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return copyBySelection(text);
  }
}

// For browsers that refuse the asynchronous clipboard here: the copy command on a hidden text
// area's selection. The element that had the focus gets it back, and a text field its selection
// (start, end and direction) and scroll as they were, so that typing goes on where it was.
export function copyBySelection(text) {
  const focused = document.activeElement;
  const field = focused && typeof focused.selectionStart === 'number' ? focused : null;
  const kept = field ? { start: field.selectionStart, end: field.selectionEnd, direction: field.selectionDirection,
                         top: field.scrollTop, left: field.scrollLeft } : null;
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.setAttribute('aria-hidden', 'true');
  area.tabIndex = -1;
  area.style.position = 'fixed';
  area.style.top = '0';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  let done = false;
  try { done = document.execCommand('copy'); } catch { done = false; }
  area.remove();
  if (focused && focused !== document.body && typeof focused.focus === 'function') focused.focus({ preventScroll: true });
  if (field) {
    field.setSelectionRange(kept.start, kept.end, kept.direction);
    field.scrollTop = kept.top;
    field.scrollLeft = kept.left;
  }
  return done;
}
