// Attaching inside the desktop shell: the native open dialog, the gated read of
// each picked file, the upload with its local path, and what a failure shows
// and writes to the host's log.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { withNodeMultipart } from '../../../test/multipart';
import type { AttachScope } from '../hooks/upload-flows';
import { READ_REFUSED_ADVICE } from '../hooks/upload-failures';

let bridge: FakeBridge;
let pieces: typeof import('./composer-attachments');
let swarm: typeof import('../../../stores/swarm-store');

beforeAll(async () => {
  await withNodeMultipart();
  bridge = installFakeBridge();
  vi.resetModules();
  pieces = await import('./composer-attachments');
  swarm = await import('../../../stores/swarm-store');
});
afterAll(() => {
  bridge.remove();
  vi.unstubAllGlobals();
});

const WORKSPACE = '/home/user/VeziRA';
const refusal = (path: string) => `Access denied: ${path} is outside the workspace and the granted folders`;

interface Sent {
  readonly name: string;
  readonly size: number;
  readonly localPath: FormDataEntryValue | null;
}
let sent: Sent[];
let logged: Record<string, unknown>[];
let readable: Map<string, string>;

beforeEach(() => {
  bridge.calls.length = 0;
  sent = [];
  logged = [];
  readable = new Map([[`${WORKSPACE}/notes.md`, 'x'.repeat(2048)]]);
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'user-1' }));
  bridge.handle('log_from_webview', (args) => void logged.push(args));
  bridge.handle('local_read_file_base64', ({ path }) => {
    const text = readable.get(path as string);
    if (text === undefined) throw new HostError(refusal(path as string));
    return btoa(text);
  });
  cloud.use(
    http.post(at('/files/upload'), async ({ request }) => {
      const form = await request.formData();
      const file = form.get('file') as File;
      sent.push({ name: file.name, size: file.size, localPath: form.get('local_path') });
      return HttpResponse.json({ id: `file-${sent.length}`, name: file.name }, { status: 201 });
    }),
  );
});
afterEach(() => vi.restoreAllMocks());

function Composer({ scope }: { readonly scope: AttachScope }) {
  const composer = pieces.useComposerAttachments(scope);
  return (
    <div data-testid="zone" className="relative" {...composer.dropZone}>
      {composer.button}
      {composer.overlay}
      {composer.chips}
      <output aria-label="Ready files">{composer.ready.map((file) => `${file.id}:${file.size}`).join(',')}</output>
    </div>
  );
}

const pick = (answer: string | string[] | null) => bridge.handle('plugin:dialog|open', () => answer);
const graphVersion = () => swarm.useSwarmStore.getState().knowledgeVersion;
const chip = (name: string) =>
  within(screen.getByRole('list', { name: 'Attached files' }))
    .getByText(name)
    .closest('li')!;
const settled = () => waitFor(() => expect(screen.queryByText('uploading...')).toBeNull());

// Lets every answer already on its way arrive (the fake host answers on a
// zero-delay timer), so what did not happen can be told.
const drain = () =>
  act(async () => {
    for (let turn = 0; turn < 5; turn++) await new Promise((resolve) => setTimeout(resolve, 0));
  });

describe('the open dialog', () => {
  it('is asked for several files of the three kinds, and each pick is uploaded with its path', async () => {
    pick([`${WORKSPACE}/notes.md`]);
    const before = graphVersion();
    render(<Composer scope="drawer" />);
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    await waitFor(() => expect(screen.getByRole('status', { name: 'Ready files' })).toHaveTextContent('file-1:2048'));

    expect(bridge.calls.find((call) => call.cmd === 'plugin:dialog|open')?.args).toEqual({
      multiple: true,
      filters: [
        {
          name: 'Documents',
          extensions: ['pdf', 'doc', 'docx', 'txt', 'md', 'csv', 'xlsx', 'json', 'yaml', 'yml', 'xml'],
        },
        { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg'] },
        {
          name: 'Code',
          extensions: ['py', 'js', 'ts', 'jsx', 'tsx', 'html', 'css', 'sql', 'sh', 'rb', 'go', 'rs', 'java'],
        },
      ],
    });
    expect(sent).toEqual([{ name: 'notes.md', size: 2048, localPath: `${WORKSPACE}/notes.md` }]);
    expect(chip('notes.md')).toHaveTextContent('notes.md2KB');
    expect(within(chip('notes.md')).getByRole('button', { name: 'Remove notes.md' })).toBeInTheDocument();
    expect(graphVersion()).toBe(before + 1);
    expect(logged).toEqual([]);
  });

  it.each([
    ['a cancelled dialog', null],
    ['an empty pick', []],
  ])('uploads nothing after %s', async (_label, answer) => {
    pick(answer);
    render(<Composer scope="drawer" />);
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    await waitFor(() => expect(bridge.calls.some((call) => call.cmd === 'plugin:dialog|open')).toBe(true));
    await drain();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['plugin:dialog|open']);
    expect(screen.queryByRole('list', { name: 'Attached files' })).toBeNull();
  });

  it('names a file by its last path segment, and a path without one "file"', async () => {
    readable.set(`${WORKSPACE}/deep/report.csv`, 'a,b');
    readable.set('/', 'root');
    pick([`${WORKSPACE}/deep/report.csv`, '/']);
    render(<Composer scope="drawer" />);
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    await waitFor(() => expect(sent).toHaveLength(2));
    expect(sent.map((file) => file.name).sort()).toEqual(['file', 'report.csv']);
  });
});

describe('a failed dialog upload', () => {
  const long = 'y'.repeat(300);
  it.each([
    {
      label: 'an unreadable file',
      path: '/etc/secret.txt',
      answer: undefined,
      chipText: `Couldn't read the file from disk — ${refusal('/etc/secret.txt')}. ${READ_REFUSED_ADVICE}`,
      line: `upload failed path=dialog class=file-read file="secret.txt" bytes=unknown error=FileReadError: ${refusal('/etc/secret.txt')}`,
    },
    {
      label: 'a file the cloud finds too large',
      path: `${WORKSPACE}/notes.md`,
      answer: () => new HttpResponse(null, { status: 413 }),
      chipText: 'File too large (50MB max)',
      line: 'upload failed path=dialog class=server file="notes.md" bytes=2048 error=ApiError: API 413:',
    },
    {
      label: 'a read refused at length',
      path: `${WORKSPACE}/long.md`,
      answer: undefined,
      chipText: `Couldn't read the file from disk — ${'y'.repeat(120)}…`,
      line: `upload failed path=dialog class=file-read file="long.md" bytes=unknown error=FileReadError: ${'y'.repeat(120)}…`,
    },
  ])('$label: an error chip, the console line and the log line', async ({ path, answer, chipText, line }) => {
    if (path.endsWith('long.md')) {
      bridge.handle('local_read_file_base64', () => {
        throw new HostError(long);
      });
    }
    if (answer) cloud.use(http.post(at('/files/upload'), answer));
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    pick(path);
    render(<Composer scope="chat" />);
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    await waitFor(() => expect(logged).toHaveLength(1));
    await settled();

    const name = path.split('/').pop()!;
    expect(chip(name)).toHaveTextContent(`${name}${chipText}`);
    expect(chip(name).dataset.state).toBe('error');
    expect(logged).toEqual([{ level: 'error', scope: 'upload', message: line }]);
    expect(consoleError).toHaveBeenCalledWith('[chat] Upload error:', expect.anything());
    expect(screen.getByRole('status', { name: 'Ready files' })).toHaveTextContent('');
    // Removed by hand; nothing else takes it away.
    fireEvent.click(within(chip(name)).getByRole('button', { name: `Remove ${name}` }));
    expect(screen.queryByRole('list', { name: 'Attached files' })).toBeNull();
  });
});

describe('signed out', () => {
  it.each<[AttachScope, string]>([
    ['drawer', "[drawer] No JWT — can't upload files"],
    ['chat', "[chat] No JWT — can't upload files"],
  ])('a dialog pick in the %s reads and uploads nothing and says why', async (scope, said) => {
    localStorage.removeItem('olvy_jwt');
    const consoleLog = vi.spyOn(console, 'log').mockImplementation(() => {});
    pick([`${WORKSPACE}/notes.md`]);
    render(<Composer scope={scope} />);
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    await waitFor(() => expect(consoleLog).toHaveBeenCalledWith(said));
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['plugin:dialog|open']);
    expect(sent).toEqual([]);
    expect(screen.queryByRole('list', { name: 'Attached files' })).toBeNull();
  });
});

describe('a dropped file that never reaches the cloud', () => {
  it('shows the connection text and logs the transport failure', async () => {
    cloud.use(http.post(at('/files/upload'), () => HttpResponse.error()));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<Composer scope="drawer" />);
    fireEvent.drop(screen.getByTestId('zone'), {
      dataTransfer: { files: [new File(['hello'], 'a.txt', { type: 'text/plain' })], types: ['Files'] },
    });
    await waitFor(() => expect(logged).toHaveLength(1));
    await settled();
    expect(chip('a.txt')).toHaveTextContent("a.txtCouldn't reach Olvy's server — check your connection");
    expect(bridge.calls.find((call) => call.cmd === 'log_from_webview')?.args).toEqual({
      level: 'error',
      scope: 'upload',
      message: 'upload failed path=drag-drop class=transport file="a.txt" bytes=5 error=TypeError: Failed to fetch',
    });
  });
});
