import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { CollapsibleSection, KitButton, pageSlice, Pager, SegmentedControl, ToggleRow } from '.';

describe('pageSlice', () => {
  it.each([
    ['no items', 0, 0, 10, { page: 0, pages: 1, count: 0 }],
    ['a page past the end', 25, 5, 10, { page: 2, pages: 3, count: 5 }],
    ['a page before the start', 25, -3, 10, { page: 0, pages: 3, count: 10 }],
    ['the middle page', 25, 1, 10, { page: 1, pages: 3, count: 10 }],
  ])('%s', (_label, count, page, size, expected) => {
    const items = Array.from({ length: count }, (_, i) => i);
    const slice = pageSlice(items, page, size);
    expect({ page: slice.page, pages: slice.pages, count: slice.shown.length }).toEqual(expected);
    expect(slice.shown[0]).toBe(count === 0 ? undefined : expected.page * size);
  });
});

describe('Pager', () => {
  it('reads the last page and disables Next there', async () => {
    const onPage = vi.fn();
    render(<Pager page={2} size={10} total={25} onPage={onPage} label="skills" />);
    expect(screen.getByText('21–25 of 25')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Next skills' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Previous skills' }));
    expect(onPage).toHaveBeenCalledWith(1);
  });

  it('draws nothing for a single page', () => {
    const { container } = render(<Pager page={0} size={10} total={10} onPage={() => {}} label="skills" />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe('KitButton', () => {
  it('ignores clicks while busy and shows its spinner at full opacity', async () => {
    const onClick = vi.fn();
    render(
      <KitButton busy onClick={onClick}>
        Save
      </KitButton>,
    );
    const button = screen.getByRole('button', { name: 'Save' });
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button.querySelector('[data-spinner]')).not.toBeNull();
    expect(button).toHaveStyle({ opacity: '1' });
  });

  it('dims when disabled and not busy', () => {
    render(<KitButton disabled>Save</KitButton>);
    expect(screen.getByRole('button', { name: 'Save' })).toHaveStyle({ opacity: '0.45' });
  });
});

describe('ToggleRow', () => {
  it('names its switch by a text label, or "toggle", and hands on the inverted value', async () => {
    const onChange = vi.fn();
    render(
      <>
        <ToggleRow label="Bloom glow" checked onChange={onChange} />
        <ToggleRow label={<em>Fancy</em>} checked={false} onChange={onChange} />
      </>,
    );
    const bloom = screen.getByRole('switch', { name: 'Bloom glow' });
    expect(bloom).toHaveTextContent('ON');
    await userEvent.click(bloom);
    expect(onChange).toHaveBeenLastCalledWith(false);
    const other = screen.getByRole('switch', { name: 'toggle' });
    expect(other).toHaveTextContent('OFF');
    await userEvent.click(other);
    expect(onChange).toHaveBeenLastCalledWith(true);
  });
});

describe('SegmentedControl', () => {
  it('is a radio group with the chosen option checked', async () => {
    const onChange = vi.fn();
    render(
      <SegmentedControl
        label="Render quality"
        value="low"
        options={[
          { value: 'low', label: 'Low' },
          { value: 'high', label: 'High' },
        ]}
        onChange={onChange}
      />,
    );
    expect(screen.getByRole('radio', { name: 'Low' })).toBeChecked();
    await userEvent.click(screen.getByRole('radio', { name: 'High' }));
    expect(onChange).toHaveBeenCalledWith('high');
  });
});

describe('CollapsibleSection', () => {
  it('opens and closes its body from the header', async () => {
    render(
      <CollapsibleSection title="Look" summary="Render quality and the bloom glow">
        <p>inside</p>
      </CollapsibleSection>,
    );
    const header = screen.getByRole('button', { name: /Look/ });
    expect(header).toHaveAttribute('aria-expanded', 'false');
    expect(screen.queryByText('inside')).toBeNull();
    await userEvent.click(header);
    expect(header).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getByText('inside')).toBeInTheDocument();
  });
});
