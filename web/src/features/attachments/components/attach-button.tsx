// The paperclip of a composer, and the browser's hidden file input it clicks
// outside the desktop shell.
import { Paperclip } from 'lucide-react';
import { useRef } from 'react';
import { palette } from '../../../lib/kit';
import { BROWSER_ACCEPT, type Attachments } from '../hooks/use-attachments';

export function AttachButton({ attachments }: { readonly attachments: Attachments }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <button
        type="button"
        aria-label="Attach"
        title="Attach files"
        className="flex h-9 w-9 shrink-0 cursor-pointer items-center justify-center rounded-md"
        style={{ color: palette.secondary, border: `1px solid ${palette.border2}` }}
        onClick={() => attachments.attach(() => input.current?.click())}
      >
        <Paperclip size={16} aria-hidden="true" />
      </button>
      <input
        ref={input}
        type="file"
        multiple
        hidden
        aria-label="Files to attach"
        accept={BROWSER_ACCEPT}
        onChange={attachments.onInputChange}
      />
    </>
  );
}
