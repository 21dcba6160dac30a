// The page's elements, found by their ids.

export const $ = (id) => document.getElementById(id);
