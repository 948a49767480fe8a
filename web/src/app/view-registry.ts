// The content views: each file in ./views is one view, named by its file
// ("calendar.tsx" is the view "calendar") and loaded when first shown. A view
// lands by adding its file, without an edit to a shared list.
import { lazy } from 'react';
import type { ShellView } from '../features/shell/components/app-shell';

const modules = import.meta.glob<{ default: ShellView }>(['./views/*.tsx', '!./views/*.test.tsx']);

export const registeredViews: Readonly<Record<string, ShellView>> = Object.fromEntries(
  Object.entries(modules).map(([path, load]) => [path.replace(/^\.\/views\/|\.tsx$/g, ''), lazy(load)]),
);
