// "Download my data" in a plain browser: a blob download, never a native call.
import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { YourDataBlock } from './your-data-block';

const exported = { profile: { email: 'sam@sample.test' }, conversations: [{ id: 'c1' }] };

// A host the page does not find: the page stays a browser page, and any call
// it still sent would be recorded.
let host: FakeBridge;
let downloads: Array<{ name: string; href: string; attached: boolean }>;
let blobs: Blob[];

beforeEach(() => {
  host = installFakeBridge();
  host.offered = false;
  downloads = [];
  blobs = [];
  URL.createObjectURL = vi.fn((blob: Blob) => {
    blobs.push(blob);
    return `blob:export-${blobs.length}`;
  });
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    downloads.push({ name: this.download, href: this.href, attached: this.isConnected });
  });
});
afterEach(() => {
  host.remove();
  vi.restoreAllMocks();
});

const renderBlock = () =>
  render(
    <QueryClientProvider client={queryClient}>
      <YourDataBlock />
    </QueryClientProvider>,
  );
const button = () => screen.getByRole('button', { name: /Download my data|Preparing…/ });

describe('the "Your data" block in a browser', () => {
  it('shows its line and downloads the export as two-space JSON, with no native call', async () => {
    let answer: (() => void) | undefined;
    cloud.use(
      http.get(at('/user/data-export'), async () => {
        await new Promise<void>((resolve) => (answer = resolve));
        return HttpResponse.json(exported);
      }),
    );
    renderBlock();
    expect(screen.getByText('Your data')).toBeInTheDocument();
    expect(
      screen.getByText(
        'Download a copy of everything — profile, conversations, memories, knowledge, files, and account history — as one JSON file.',
      ),
    ).toBeInTheDocument();
    expect(button().querySelector('svg')).not.toBeNull();
    await userEvent.click(button());
    await waitFor(() => expect(button()).toHaveTextContent('Preparing…'));
    expect(button()).toHaveAttribute('aria-busy', 'true');
    await waitFor(() => expect(answer).toBeDefined());
    answer?.();
    await waitFor(() => expect(button()).toHaveTextContent('Download my data'));

    expect(downloads).toEqual([{ name: 'olvy-data-export.json', href: 'blob:export-1', attached: true }]);
    expect(blobs[0]?.type).toBe('application/json');
    expect(await blobs[0]?.text()).toBe(JSON.stringify(exported, null, 2));
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:export-1');
    expect(document.querySelector('a[download]')).toBeNull();
    expect(host.calls).toEqual([]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('logs a failed fetch and shows the error line until the next press', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    cloud.use(http.get(at('/user/data-export'), () => HttpResponse.json({ detail: 'down' }, { status: 500 })));
    renderBlock();
    await userEvent.click(button());
    expect(await screen.findByRole('alert')).toHaveTextContent("The export didn't finish — try again.");
    expect(logged).toHaveBeenCalledWith('Data export failed:', expect.anything());
    expect(downloads).toEqual([]);

    cloud.use(http.get(at('/user/data-export'), () => HttpResponse.json(exported)));
    await userEvent.click(button());
    await waitFor(() => expect(downloads).toHaveLength(1));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
