// "Download my data" inside the desktop shell: the save dialog, then the write
// with the dialog's token; a cancelled dialog ends quietly.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import type { ComponentType } from 'react';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';

let host: FakeBridge;
let queryClient: QueryClient;
let YourDataBlock: ComponentType;

// The host's end of the bridge is there before the page modules load.
beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ queryClient } = await import('../../../lib/query-client'));
  ({ YourDataBlock } = await import('./your-data-block'));
});

const exported = { profile: { email: 'sam@sample.test' }, knowledge: [{ id: 'k1', title: 'Ünïcode' }] };

afterAll(() => host.remove());
beforeEach(() => {
  host.calls.length = 0;
  cloud.use(http.get(at('/user/data-export'), () => HttpResponse.json(exported)));
  host.handle('export_to_path', () => null);
});

const renderBlock = () =>
  render(
    <QueryClientProvider client={queryClient}>
      <YourDataBlock />
    </QueryClientProvider>,
  );
const press = () => userEvent.click(screen.getByRole('button', { name: 'Download my data' }));
const idle = () => waitFor(() => expect(screen.getByRole('button')).not.toHaveAttribute('aria-busy'));

describe('the "Your data" block in the desktop shell', () => {
  it('writes the two-space JSON where the save dialog answered, with its token', async () => {
    host.handle('pick_save_path', () => ({ path: '/home/ada/Documents/mine.json', token: 'tok-1' }));
    renderBlock();
    await press();
    await waitFor(() => expect(host.calls.map((c) => c.cmd)).toEqual(['pick_save_path', 'export_to_path']));
    await idle();
    expect(host.calls[0]?.args).toEqual({ defaultName: 'olvy-data-export.json' });
    expect(host.calls[1]?.args).toEqual({
      content: JSON.stringify(exported, null, 2),
      filename: 'olvy-data-export.json',
      targetPath: '/home/ada/Documents/mine.json',
      token: 'tok-1',
    });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('ends quietly when the dialog is cancelled', async () => {
    const logged = vi.spyOn(console, 'error');
    host.handle('pick_save_path', () => null);
    renderBlock();
    await press();
    await waitFor(() => expect(host.calls.map((c) => c.cmd)).toEqual(['pick_save_path']));
    await idle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(logged).not.toHaveBeenCalled();
    expect(host.calls.map((c) => c.cmd)).toEqual(['pick_save_path']);
  });
});
