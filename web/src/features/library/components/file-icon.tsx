import { createElement } from 'react';
import { FileText } from 'lucide-react';
import { fileIcon } from '../hooks/file-icons';

/** A document icon for a knowledge entry, else the icon of the name's extension. */
export function FileIcon({
  name,
  entry = false,
  size,
  color,
}: {
  name: string;
  entry?: boolean;
  size: number;
  color: string;
}) {
  return createElement(entry ? FileText : fileIcon(name), { size, 'aria-hidden': true, style: { color } });
}
